#!/usr/bin/env bash
# CI: the tests again under ASan + UBSan (preset asan), warnings as errors.
# TWIRLIX_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
twx_name "asan"
cmake --preset asan -DTWIRLIX_WERROR=ON >/dev/null
twx_step "build"
cmake --build --preset asan -j "$twx_jobs" >build/asan.log 2>&1 || {
  tail -60 build/asan.log >&2
  twx_fail "the build failed"
}
twx_step "tests"
twx_ctest build/asan
