#!/usr/bin/env bash
# CI phase: the 32-bit Windows build. Installs MinGW-w64 (i686), Wine and Xvfb, cross-builds the
# `windows` preset and runs its tests under Wine in a fresh prefix of its own: first the tests
# that need no screen, with no X display; then, after the wine server has stopped, the screen
# tests (WinScreen.*) on an Xvfb that xvfb-run starts on a free display.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt_install() {
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$@" >/dev/null
}
packages=(cmake ninja-build g++-mingw-w64-i686 googletest wine wine32:i386 xvfb xauth)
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

jobs=$(nproc)
cmake --preset windows -DTWIRLIX_WERROR=ON >/dev/null
cmake --build --preset windows -j "$jobs"

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/twirlix-wine-XXXXXX")
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
cleanup() {
  stop_wine
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
wineserver -w

# Each phase keeps one wine server up for all its tests (-p: persistent), with Wine's own
# services started beforehand by wineboot, their output going nowhere: no test waits for a
# server to start or to linger and quit, and no service started by a test holds its output pipe
# open (ctest would wait for it until the test timed out). On a loaded machine a Wine process
# still dies now and then as it starts (its server connection reset, or a crash inside Wine
# before the test runs: about one test start in a hundred on two busy cores), so a failed test
# is run up to twice more; a fault of the test's own fails all three runs.
phase='wineserver -p >/dev/null 2>&1 </dev/null && wine wineboot >/dev/null 2>&1 </dev/null && exec ctest --preset windows --repeat until-pass:3 "$@"'
env -u DISPLAY -u WAYLAND_DISPLAY sh -c "$phase" sh -j "$jobs" -E '^WinScreen\.'
stop_wine
# The screen tests share the one screen: one at a time.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c "$phase" sh -R '^WinScreen\.'
stop_wine

echo "windows phase: $((SECONDS - started)) s" >&2
