#!/usr/bin/env bash
# CI: the optimised build's tests. Builds the one release of everything a user gets, shared
# libraries beside the archives, with the tests, warnings as errors (scripts/lib.sh,
# twx_linux_install), installs it into its prefix for the consumer, example and C interface
# checks that follow, and runs its tests. The debug build's tests ran before (./test.sh); these
# are the same tests compiled with -O3, where inlining and the optimiser may show what a debug
# build hides.
#
# TWIRLIX_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
twx_name "release"
twx_step "build ($twx_release), installed into $twx_prefix"
twx_linux_install
twx_step "its tests"
twx_ctest "$twx_release"
