#!/usr/bin/env bash
# Fails when a ctest name carries a parameter's bytes or a bare case number instead of a case
# name (tests/support/test_names.h), so that `ctest -R` and failure lines keep naming the case.
#   scripts/check-test-names.sh [BUILD_DIR]      default build/debug, already built
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}
names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -z "$names" ]; then
  echo "no tests listed in $build" >&2
  exit 1
fi
bad=$(grep -E 'GetParam|-byte object|/[0-9]+$' <<<"$names" || true)
if [ -n "$bad" ]; then
  echo "parameterised cases without a name:" >&2
  echo "$bad" >&2
  exit 1
fi
echo "every test case is named"
