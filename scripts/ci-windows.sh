#!/usr/bin/env bash
# CI phase: the Windows builds. Installs MinGW-w64 (i686 and x86_64), Wine (32- and 64-bit) and
# what the Windows scripts need beside, cross-builds the `windows` preset (32-bit) and the
# `windows64` preset (64-bit) and runs each one's tests under Wine in a fresh prefix of its own
# (win32 for the one, win64 for the other): first the tests that need no screen, with no X
# display; then, after the wine server has stopped, the screen tests (WinScreen.*) on an Xvfb of
# their own.
#
# TWIRLIX_WINDOWS_ARCHES picks the builds (default: "x86 x64"); TWIRLIX_JOBS the parallelism
# (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
twx_name "windows phase"
started=$SECONDS

# What every Windows script needs (ci-windows-sdk.sh too): the cross compilers, Wine for both,
# Xvfb, openbox and xprop for the screen, and clang with lld and the LLVM tools for the MSVC-mode
# check of the C interface.
twx_apt_install cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest wine \
  wine32:i386 wine64 xvfb xauth x11-utils openbox clang lld llvm

# Each phase keeps one wine server up for all its tests, with Wine's own services started
# beforehand, their output going nowhere ($twx_wine_up): no test waits for a server to start or
# to linger and quit, and no service started by a test holds its output pipe open (ctest would
# wait for it until the test timed out). On a loaded machine a Wine process still dies now and
# then as it starts (its server connection reset, or a crash inside Wine before the test runs:
# about one test start in a hundred on two busy cores), so a failed test is run up to twice
# more; a fault of the test's own fails all three runs.
phase="$twx_wine_up"' && exec ctest --preset "$0" --repeat until-pass:3 "$@"'
screen_tests='^WinScreen\.'  # the tests that need the screen

run_build() {  # preset, Wine architecture
  local preset=$1 began=$SECONDS
  cmake --preset "$preset" -DTWIRLIX_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$twx_jobs"
  twx_wine_prefix "$2"
  env -u DISPLAY -u WAYLAND_DISPLAY sh -c "$phase" "$preset" -j "$twx_jobs" -E "$screen_tests"
  twx_wine_stop
  # The screen tests share the one screen: one at a time.
  twx_start_xvfb 1280x1024x24
  DISPLAY=$twx_display sh -c "$phase" "$preset" -R "$screen_tests"
  twx_wine_stop
  twx_stop_xvfb
  echo "windows phase, $preset: $((SECONDS - began)) s" >&2
}

for arch in ${TWIRLIX_WINDOWS_ARCHES:-x86 x64}; do
  case $arch in
    x86) run_build windows win32 ;;
    x64) run_build windows64 win64 ;;
    *) twx_fail "no Windows build '$arch' (x86, x64)" ;;
  esac
done

echo "windows phase: $((SECONDS - started)) s" >&2
