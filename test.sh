#!/usr/bin/env bash
# Builds Twirlix (debug preset) and runs every test. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/lib.sh
scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$twx_jobs"
ctest --preset debug -j "$twx_jobs"
