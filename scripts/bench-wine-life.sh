#!/usr/bin/env bash
# The life benchmark's parts that need no screen (the pair's fields, its reading and its decoding,
# each beside its floor) in the Windows build under Wine, in a Wine prefix of its own, on one core.
#   scripts/bench-wine-life.sh [rounds] [core]
# Needs a Windows build with the benchmark: cmake --preset windows -DTWIRLIX_BENCH=ON and
# cmake --build --preset windows --target bench_life_parts.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
core=${2:-3}
exe=build/windows/bin/bench_life_parts.exe
[ -x "$exe" ] || { echo "no $exe: build the windows preset with -DTWIRLIX_BENCH=ON" >&2; exit 1; }
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/twirlix-wine-bench-XXXXXX")
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
env -u DISPLAY -u WAYLAND_DISPLAY taskset -c "$core" wine "$exe" "$rounds"
