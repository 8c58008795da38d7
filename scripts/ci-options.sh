#!/usr/bin/env bash
# CI: the build's options. Sixteen combinations of TWIRLIX_TESTS, TWIRLIX_TOOLS,
# TWIRLIX_PACKAGES, TWIRLIX_BENCH and TWIRLIX_INSTALL: every one of the sixteen of the first four,
# with INSTALL ON where an even number of them is ON, so that any four of the five options meet in
# all their sixteen combinations (a half of the 32). TWIRLIX_X11 is OFF where the tests are built
# (no libX11 is linked and the X tests are left out; the debug build runs those) and ON where
# they are not; every program built without it is checked to link no libX11.
#
# The eight combinations with the tests are configured and built in one build folder, in turn,
# and the eight without in another, the two side by side; in each, what an earlier combination
# built with the same commands is up to date (ninja), so each further one compiles and links only
# what differs; the compiler cache (scripts/lib.sh, twx_ccache) gives the debug
# build's objects to the sources compiled alike. The tests run where they are built, in the
# first combination all of them; in a later one a test runs again only when it is new, its
# command changed, or something it runs or loads was built again (the programs and libraries of
# the build folder, by their times) - otherwise it would run the same files as before.
#
# TWIRLIX_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
twx_name "options"

# The numbers of the tests of $build that have not run as they stand now, one line, comma
# separated; the keys of those it names are added to $ran.
tests_to_run() {
  ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import hashlib, json, os, sys
build, ran = os.path.abspath(sys.argv[1]), sys.argv[2]
def stamp(path):
    return f"{path}@{os.stat(path).st_mtime_ns}"
outputs = []
for folder, dirs, files in os.walk(build):
    dirs[:] = [d for d in dirs if d != "CMakeFiles"]
    for name in files:
        path = os.path.join(folder, name)
        if (name.endswith(".so") or os.access(path, os.X_OK)) and not name.startswith("test_"):
            outputs.append(stamp(path))
built = hashlib.sha256("\n".join(sorted(outputs)).encode()).hexdigest()
seen = set(open(ran).read().split())
numbers, keys = [], []
for number, test in enumerate(json.load(sys.stdin)["tests"], 1):
    files = [stamp(a) for a in test.get("command", []) if a.startswith(build) and os.path.isfile(a)]
    text = json.dumps([test["name"], test.get("command"), test.get("properties"), files, built])
    key = hashlib.sha256(text.encode()).hexdigest()
    if key not in seen:
        numbers.append(str(number))
        keys.append(key)
with open(ran, "a") as out:
    out.write("".join(k + "\n" for k in keys))
print(",".join(numbers))
' "$build" "$ran"
}

links_no_libx11() {  # no program this build makes may need libX11
  local programs
  programs=$(ninja -C "$build" -t targets all | cut -d: -f1 |
    grep -E '^(tests/test_|bench/bench_|tools/[a-z]+/[a-z]+$|soak/soak_)' || true)
  if (cd "$build" && for p in $programs; do [ -f "$p" ] && readelf -d "$p" 2>/dev/null; done) |
    grep -q 'NEEDED.*libX'; then
    twx_fail "with TWIRLIX_X11=OFF a program still links libX11 ($1)"
  fi
}

# One half of the combinations: those with the tests (in build/options-tests) or those without
# (in build/options). The two halves share no build folder and run side by side: a configure
# keeps one processor busy, so the other half's configures and builds use the rest.
half() {  # ON or OFF: the tests
  local tests=$1 x11 tools packages bench install on option options combination
  if [ "$tests" = ON ]; then
    x11=OFF build=build/options-tests combination=0
  else
    x11=ON build=build/options combination=8
  fi
  mkdir -p "$build"
  ran="$build/tests-ran.txt"
  : >"$ran"
  for tools in ON OFF; do
    for packages in ON OFF; do
      for bench in ON OFF; do
        on=0
        for option in $tests $tools $packages $bench; do
          [ "$option" = OFF ] || on=$((on + 1))
        done
        if [ $((on % 2)) -eq 0 ]; then install=ON; else install=OFF; fi
        combination=$((combination + 1))
        options="TESTS=$tests TOOLS=$tools PACKAGES=$packages BENCH=$bench INSTALL=$install X11=$x11"
        twx_step "$combination/16: $options"
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTWIRLIX_TESTS="$tests" \
          -DTWIRLIX_TOOLS="$tools" -DTWIRLIX_PACKAGES="$packages" -DTWIRLIX_BENCH="$bench" \
          -DTWIRLIX_INSTALL="$install" -DTWIRLIX_X11="$x11" >"$build.log" 2>&1 || {
          cat "$build.log" >&2
          twx_fail "configuring fails with $options"
        }
        cmake --build "$build" -j "$twx_jobs" >"$build.log" 2>&1 || {
          tail -40 "$build.log" >&2
          twx_fail "the build fails with $options"
        }
        echo "built: $(grep -c '^\[' "$build.log" || true) steps"
        if [ "$x11" = OFF ]; then
          links_no_libx11 "$options"
        fi
        if [ "$tests" = ON ]; then
          numbers=$(tests_to_run)
          if [ -n "$numbers" ]; then
            twx_ctest "$build" -I "0,0,0,$numbers"
          else
            echo "no test changed since an earlier combination ran it"
          fi
        fi
      done
    done
  done
}

mkdir -p build
half ON >build/options-tests.out 2>&1 &
with_tests=$!
half OFF >build/options.out 2>&1 &
without_tests=$!
failed=0
wait "$with_tests" || failed=1
cat build/options-tests.out
wait "$without_tests" || failed=1
cat build/options.out
[ "$failed" -eq 0 ] || twx_fail "a combination failed (above)"
echo "options: all 16 combinations configure and build, and their tests pass"
