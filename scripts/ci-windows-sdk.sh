#!/usr/bin/env bash
# CI phase: the Windows SDK as a Windows developer gets it. Cross-builds the libraries with shared
# libraries (MinGW-w64 i686; no tests, tools or packages), installs them into a scratch prefix and
# checks what the install holds: the four DLLs with their import libraries and the static
# archives, the MinGW runtime DLLs, the public headers (each compiles alone with the MinGW
# compiler) and the CMake package. Then builds, with the same toolchain and find_package(Twirlix),
# tests/consumer/windows (a program that pumps with the SDK's message pump, against the DLLs and
# against the archives) and examples/win32-window (a plain Win32 program that plays both effects
# on a window of its own), and runs them under Wine in a fresh prefix on an Xvfb of their own:
# each checks its frames and exits 0 only when they are right.
#
# Needs what scripts/ci-windows.sh installs (it runs after that phase in CI).
# TWIRLIX_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
started=$SECONDS
jobs=${TWIRLIX_JOBS:-$(nproc)}
build=build/windows-sdk
toolchain="$root/cmake/i686-w64-mingw32.cmake"
work=$(mktemp -d "${TMPDIR:-/tmp}/twirlix-sdk-XXXXXX")

for tool in i686-w64-mingw32-g++-posix i686-w64-mingw32-objdump wine wineserver xvfb-run; do
  command -v "$tool" >/dev/null || {
    echo "ci-windows-sdk: $tool is missing (scripts/ci-windows.sh installs it)" >&2
    exit 1
  }
done

export WINEPREFIX="$work/wine" WINEARCH=win32 WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

step() { echo "== windows sdk: $*"; }
fail() {
  echo "windows sdk: $*" >&2
  exit 1
}

step "cross build with shared libraries"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=ON -DTWIRLIX_TESTS=OFF -DTWIRLIX_BENCH=OFF -DTWIRLIX_TOOLS=OFF \
  -DTWIRLIX_PACKAGES=OFF -DTWIRLIX_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

step "installed into a scratch prefix"
sdk="$work/sdk"
cmake --install "$build" --prefix "$sdk" >/dev/null

step "what the install holds"
exports() { i686-w64-mingw32-objdump -p "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'; }
imports() { i686-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p'; }
for name in twirlix twirlix_effect twirlix_host twirlix_platform; do
  for file in "bin/lib$name.dll" "lib/lib$name.dll.a" "lib/lib$name.a"; do
    [ -f "$sdk/$file" ] || fail "the install holds no $file"
  done
  echo "lib$name.dll: $(exports "$sdk/bin/lib$name.dll" | grep -c '\]') names exported"
done
for dll in libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll; do
  [ -f "$sdk/bin/$dll" ] || fail "the install holds no MinGW runtime $dll"
done
exports "$sdk/bin/libtwirlix.dll" | grep -q '_ZN8TTwirlix13Rotate_CreateEv' ||
  fail "libtwirlix.dll does not export TTwirlix::Rotate_Create"
exports "$sdk/bin/libtwirlix_platform.dll" | grep -q 'pump_messages_for' ||
  fail "libtwirlix_platform.dll does not export the message pump"
for file in lib/cmake/Twirlix/TwirlixConfig.cmake lib/pkgconfig/twirlix.pc \
  include/twirlix/platform/windows/message_pump.h include/twirlix/component/TTwirlix.h; do
  [ -f "$sdk/$file" ] || fail "the install holds no $file"
done

step "each installed header compiles alone with the MinGW compiler"
headers=$(cd "$sdk/include/twirlix" && find . -name '*.h' | sed 's|^\./||' | sort)
for header in $headers; do
  echo "#include \"$header\"" | i686-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall \
    -Wextra -Werror -DTWIRLIX_SHARED_LIBS -I"$sdk/include/twirlix" -x c++ - ||
    fail "the installed $header does not compile alone"
done
echo "$(wc -w <<<"$headers") headers"

consumer_build() {  # source folder, build folder
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$sdk" >/dev/null
  cmake --build "$2" -j "$jobs" >/dev/null
}

step "find_package(Twirlix) with the MinGW toolchain: tests/consumer/windows, examples/win32-window"
consumer_build tests/consumer/windows "$work/consumer"
consumer_build examples/win32-window "$work/example"
imports "$work/consumer/consumer_dll.exe" | grep -qx 'libtwirlix.dll' ||
  fail "consumer_dll.exe does not import libtwirlix.dll"
if imports "$work/consumer/consumer_static.exe" | grep -q '^libtwirlix'; then
  fail "consumer_static.exe imports a Twirlix DLL"
fi
imports "$work/example/win32_window.exe" | grep -qx 'libtwirlix.dll' ||
  fail "win32_window.exe does not import libtwirlix.dll"

step "under Wine, on an Xvfb of their own"
wineboot -i >/dev/null 2>&1
wineserver -w
# The component keeps its stored pictures in %TEMP%, which is in the fresh prefix: the first
# showing of each program stores, the second plays.
cat >"$work/run.sh" <<'RUN'
set -e
wineserver -p >/dev/null 2>&1 </dev/null
for program in "$@"; do
  echo "-- $program"
  wine "$program" </dev/null
done
RUN
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/run.sh" "$work/consumer/consumer_dll.exe" \
  "$work/consumer/consumer_static.exe" "$work/example/win32_window.exe" 2>/dev/null |
  tee "$work/run.log"
[ "$(grep -c '^windows consumer: passed' "$work/run.log")" = 2 ] || fail "a consumer failed"
grep -q '^win32-window: passed' "$work/run.log" || fail "the Win32 example failed"
echo "windows sdk: passed in $((SECONDS - started)) s"
