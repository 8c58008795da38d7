#!/usr/bin/env bash
# CI phase: the Windows builds. Installs MinGW-w64 (i686 and x86_64), Wine (32- and 64-bit) and
# Xvfb, cross-builds the `windows` preset (32-bit) and the `windows64` preset (64-bit) and runs
# each one's tests under Wine in a fresh prefix of its own (win32 for the one, win64 for the
# other): first the tests that need no screen, with no X display; then, after the wine server has
# stopped, the screen tests (WinScreen.*) on an Xvfb that xvfb-run starts on a free display.
#
# TWIRLIX_WINDOWS_ARCHES picks the builds (default: "x86 x64"); TWIRLIX_JOBS the parallelism
# (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt_install() {
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$@" >/dev/null
}
# What every Windows script needs (ci-windows-sdk.sh too): the cross compilers, Wine for both,
# Xvfb, openbox and xprop for the screen, and clang with lld and the LLVM tools for the MSVC-mode
# check of the C interface.
packages=(cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest wine wine32:i386
  wine64 xvfb xauth x11-utils openbox clang lld llvm)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -qq -o DPkg::Lock::Timeout=600
  apt_install "${missing[@]}"
fi

jobs=${TWIRLIX_JOBS:-$(nproc)}
stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
prefixes=()
cleanup() {
  stop_wine
  [ ${#prefixes[@]} -eq 0 ] || rm -rf "${prefixes[@]}"
}
trap cleanup EXIT

# Each phase keeps one wine server up for all its tests (-p: persistent), with Wine's own
# services started beforehand by wineboot, their output going nowhere: no test waits for a
# server to start or to linger and quit, and no service started by a test holds its output pipe
# open (ctest would wait for it until the test timed out). On a loaded machine a Wine process
# still dies now and then as it starts (its server connection reset, or a crash inside Wine
# before the test runs: about one test start in a hundred on two busy cores), so a failed test
# is run up to twice more; a fault of the test's own fails all three runs.
phase='wineserver -p >/dev/null 2>&1 </dev/null && wine wineboot >/dev/null 2>&1 </dev/null && exec ctest --preset "$0" --repeat until-pass:3 "$@"'

run_build() {  # preset, Wine architecture
  local preset=$1 began=$SECONDS
  cmake --preset "$preset" -DTWIRLIX_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/twirlix-wine-XXXXXX")
  prefixes+=("$WINEPREFIX")
  export WINEPREFIX WINEARCH=$2 WINEDEBUG=-all
  wineboot -i >/dev/null 2>&1
  wineserver -w
  env -u DISPLAY -u WAYLAND_DISPLAY sh -c "$phase" "$preset" -j "$jobs" -E '^WinScreen\.'
  stop_wine
  # The screen tests share the one screen: one at a time.
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c "$phase" "$preset" -R '^WinScreen\.'
  stop_wine
  echo "windows phase, $preset: $((SECONDS - began)) s" >&2
}

for arch in ${TWIRLIX_WINDOWS_ARCHES:-x86 x64}; do
  case $arch in
    x86) run_build windows win32 ;;
    x64) run_build windows64 win64 ;;
    *) echo "ci-windows: no Windows build '$arch' (x86, x64)" >&2; exit 1 ;;
  esac
done

echo "windows phase: $((SECONDS - started)) s" >&2
