#!/usr/bin/env bash
# CI: every combination of the build's options builds. One build folder is configured in turn
# with each combination of TWIRLIX_TESTS, TWIRLIX_TOOLS, TWIRLIX_PACKAGES and TWIRLIX_BENCH
# (TWIRLIX_INSTALL alternating) and built; what an earlier combination built is reused, so each
# further one only adds and links what it needs. The tests run where they are built, without the
# X11 display (TWIRLIX_X11=OFF, so no libX11 is linked and the X tests are left out; the debug
# build runs those); the combinations without tests build with it.
#
# TWIRLIX_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TWIRLIX_JOBS:-$(nproc)}
build=build/options
on_off=(OFF ON)
combination=0
for tests in ON OFF; do
  if [ "$tests" = ON ]; then x11=OFF; else x11=ON; fi
  for tools in OFF ON; do
    for packages in OFF ON; do
      for bench in OFF ON; do
        install=${on_off[$((combination % 2))]}
        combination=$((combination + 1))
        options="TESTS=$tests TOOLS=$tools PACKAGES=$packages BENCH=$bench INSTALL=$install X11=$x11"
        echo "== options $combination/16: $options"
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTWIRLIX_TESTS="$tests" \
          -DTWIRLIX_TOOLS="$tools" -DTWIRLIX_PACKAGES="$packages" -DTWIRLIX_BENCH="$bench" \
          -DTWIRLIX_INSTALL="$install" -DTWIRLIX_X11="$x11" >"$build.log" 2>&1 || {
          cat "$build.log"
          exit 1
        }
        cmake --build "$build" -j "$jobs" >"$build.log" 2>&1 || {
          tail -40 "$build.log"
          echo "options: the build fails with $options" >&2
          exit 1
        }
        if [ "$x11" = OFF ]; then  # no program this build makes may need libX11
          programs=$(ninja -C "$build" -t targets all | cut -d: -f1 |
            grep -E '^(tests/test_|bench/bench_|tools/[a-z]+/[a-z]+$|soak/soak_)' || true)
          if (cd "$build" && for p in $programs; do [ -f "$p" ] && readelf -d "$p" 2>/dev/null; done) |
            grep -q 'NEEDED.*libX'; then
            echo "options: with TWIRLIX_X11=OFF a program still links libX11 ($options)" >&2
            exit 1
          fi
        fi
        if [ "$tests" = ON ]; then
          ctest --test-dir "$build" -j "$jobs" --output-on-failure | tail -3
        fi
      done
    done
  done
done
echo "options: all 16 combinations build"
