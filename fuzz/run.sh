#!/usr/bin/env bash
# Builds every libFuzzer target (preset "fuzz", clang), replays its committed corpus, then fuzzes
# each for a bounded time.
#   fuzz/run.sh [SECONDS]      default 60 seconds of a processor per target; 0 replays the
#                              corpus only
# Environment: FUZZ_BUILD_DIR (default build/fuzz), JOBS (default: all processors).
# The committed corpus (fuzz/corpus/<target>/) is run input by input first, every time, so that a
# change that breaks a case found before fails at once. Fuzzing then starts from it and the
# build's corpus ($FUZZ_BUILD_DIR/corpus/<target>), and new finds go to the build's corpus only;
# `fuzz/run.sh` does not change what is committed. A crash leaves its input in
# $FUZZ_BUILD_DIR/artifacts/ and fails the script.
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
  committed="fuzz/corpus/$name"
  if [ ! -d "$committed" ] || [ -z "$(ls -A "$committed")" ]; then
    echo "no committed corpus for $name in $committed" >&2
    exit 1
  fi
  inputs=$(find "$committed" -type f | wc -l)
  echo "== $name: replaying $inputs committed inputs"
  "$target" -runs=0 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$name-" \
    "$committed"
done
[ "$seconds" -gt 0 ] || exit 0
# The targets fuzz side by side, all at once. Where there are fewer processors (jobs) than
# targets, each fuzzes for longer in proportion (seconds × targets ÷ jobs), so that it still gets
# its seconds of a whole processor and no processor waits for the last round.
fuzz_seconds=$seconds
if [ ${#targets[@]} -gt "$jobs" ]; then
  fuzz_seconds=$(((seconds * ${#targets[@]} + jobs - 1) / jobs))
fi
fuzz_one() {  # target
  local name corpus
  name=$(basename "$1")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  "$1" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$corpus" "fuzz/corpus/$name" >"$build/$name.log" 2>&1
}
running=()
failed=0
finish() {  # waits for the oldest running target and reports it
  local target=${running[0]} name
  running=("${running[@]:1}")
  name=$(basename "$target")
  if wait "${pids[$target]}"; then
    echo "== $name: ${fuzz_seconds}s"
    grep -E '^(stat::|Done)' "$build/$name.log" || true
  else
    echo "== $name: ${fuzz_seconds}s, FAILED" >&2
    cat "$build/$name.log" >&2
    failed=1
  fi
}
declare -A pids
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids[$target]=$!
  running+=("$target")
done
while [ ${#running[@]} -gt 0 ]; do finish; done
exit "$failed"
