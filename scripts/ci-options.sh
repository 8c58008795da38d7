#!/usr/bin/env bash
# CI: every combination of the build's options builds. One build folder is configured in turn
# with each combination of TWIRLIX_TESTS, TWIRLIX_TOOLS, TWIRLIX_PACKAGES and TWIRLIX_BENCH
# (TWIRLIX_INSTALL alternating) and built; what an earlier combination built is reused, so each
# further one only adds and links what it needs. The tests run where they are built.
#
# TWIRLIX_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TWIRLIX_JOBS:-$(nproc)}
build=build/options
on_off=(OFF ON)
combination=0
for tests in ON OFF; do
  for tools in OFF ON; do
    for packages in OFF ON; do
      for bench in OFF ON; do
        install=${on_off[$((combination % 2))]}
        combination=$((combination + 1))
        options="TESTS=$tests TOOLS=$tools PACKAGES=$packages BENCH=$bench INSTALL=$install"
        echo "== options $combination/16: $options"
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTWIRLIX_TESTS="$tests" \
          -DTWIRLIX_TOOLS="$tools" -DTWIRLIX_PACKAGES="$packages" -DTWIRLIX_BENCH="$bench" \
          -DTWIRLIX_INSTALL="$install" >"$build.log" 2>&1 || {
          cat "$build.log"
          exit 1
        }
        cmake --build "$build" -j "$jobs" >"$build.log" 2>&1 || {
          tail -40 "$build.log"
          echo "options: the build fails with $options" >&2
          exit 1
        }
        if [ "$tests" = ON ]; then
          ctest --test-dir "$build" -j "$jobs" --output-on-failure | tail -3
        fi
      done
    done
  done
done
echo "options: all 16 combinations build"
