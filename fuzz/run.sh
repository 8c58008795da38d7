#!/usr/bin/env bash
# Builds every libFuzzer target (preset "fuzz", clang) and runs each for a bounded time.
#   fuzz/run.sh [SECONDS]      default 60 seconds per target
# Environment: FUZZ_BUILD_DIR (default build/fuzz), JOBS (default: all processors).
# Each target keeps its corpus in $FUZZ_BUILD_DIR/corpus/<target>, so later runs start from what
# earlier ones found. A crash leaves its input in $FUZZ_BUILD_DIR/artifacts/ and fails the script.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build/fuzz}
jobs=${JOBS:-$(nproc)}

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$jobs"

# Undefined behaviour stops the run like a crash does.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build/artifacts"
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets built" >&2
  exit 1
fi
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  # Committed seeds (fuzz/seeds/<target>/) give a structured format a start; new finds go to the
  # build's corpus only.
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== $name: ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$corpus" "${seeds[@]}"
done
