#!/usr/bin/env bash
# CI: the stored pair under load (soak/stored_pair_soak.cpp), bounded to seconds: 1000 lifecycles
# of a form in one process, then 4 processes with forms of 100x60 and 60x100 sharing one store for
# 40 rounds each while 40 writers are killed at random moments beside them. Prints the report and
# fails when one of its checks does. SOAK_LIFECYCLES, SOAK_PROCESSES, SOAK_ROUNDS and SOAK_KILLS
# change the load; the run is stopped after SOAK_TIMEOUT seconds (default 120) whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$twx_jobs" --target soak_stored_pair >/dev/null
timeout "${SOAK_TIMEOUT:-120}" build/debug/soak/soak_stored_pair \
  --lifecycles "${SOAK_LIFECYCLES:-1000}" --processes "${SOAK_PROCESSES:-4}" \
  --rounds "${SOAK_ROUNDS:-40}" --kills "${SOAK_KILLS:-40}"
