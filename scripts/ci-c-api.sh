#!/usr/bin/env bash
# CI: Twirlix from C and from Python, as users get it. Takes the one release build's install
# with shared libraries (scripts/lib.sh, twx_linux_install), checks libtwirlix_c.so.1 (its
# SONAME, and that it exports the C functions alone), compiles <twirlix/twirlix.h> alone as strict C99, builds examples/c as
# strict C99 with pkg-config (twirlix-c.pc) and with find_package (Twirlix::c_api) and runs it
# on the headless screen, then on an Xvfb when xvfb-run is there, and runs examples/python through
# ctypes. The Windows side (the C interface DLL of each SDK, examples/c with MinGW's C compiler
# and with clang in MSVC mode against twirlix_c.lib, under Wine) is checked by
# scripts/ci-windows-sdk.sh, against the SDKs it builds once for everything.
#
# Each run of an example gets a fresh temporary directory, where the component keeps its stored
# picture: the first showing then stores it and the second plays both effects.
# TWIRLIX_JOBS sets the build's parallelism (default: every core). Under CI=true a missing
# xvfb-run fails the check; locally that step is skipped with a message.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
twx_name "C API check"
jobs=$twx_jobs
twx_scratch
work=$twx_scratch
strict=(-std=c99 -pedantic-errors -Werror -Wall -Wextra)

step() { echo "== C API check: $*"; }
missing() {
  if [ "${CI:-}" = true ]; then
    echo "C API check: $1 is missing" >&2
    exit 1
  fi
  echo "C API check: skipped, $1 is missing" >&2
}
fresh_tmp() {  # a private temporary directory for one run
  local dir
  dir=$(mktemp -d "$work/tmp-XXXXXX")
  chmod 700 "$dir"
  echo "$dir"
}

step "the release build's shared libraries, installed into a prefix of its own"
twx_linux_install
prefix=$twx_prefix
libdir=$(dirname "$(find "$prefix" -name libtwirlix_c.so.1)")
export LD_LIBRARY_PATH="$libdir"

step "libtwirlix_c.so.1"
soname=$(readelf -d "$libdir/libtwirlix_c.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libtwirlix_c.so.1 ] || {
  echo "libtwirlix_c.so.1 has the SONAME '$soname'" >&2
  exit 1
}
# The functions it defines and exports: the C interface alone (the type information of the
# host's classes it uses comes along, as data).
others=$(nm -D --defined-only "$libdir/libtwirlix_c.so.1" | awk '$2 == "T" && $3 !~ /^twirlix_/ {print $3}')
if [ -n "$others" ]; then
  echo "libtwirlix_c.so.1 exports functions beyond the C interface:" >&2
  echo "$others" >&2
  exit 1
fi
echo "exports $(nm -D --defined-only "$libdir/libtwirlix_c.so.1" | awk '$2 == "T"' | wc -l) functions"

step "<twirlix/twirlix.h> alone, strict C99"
echo '#include <twirlix/twirlix.h>' | cc "${strict[@]}" -fsyntax-only -I"$prefix/include" -x c -

step "examples/c with pkg-config"
pc_dir=$(dirname "$(find "$prefix" -name twirlix-c.pc)")
# shellcheck disable=SC2046  # the flags are words
cc "${strict[@]}" -o "$work/showings" examples/c/showings.c \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs twirlix-c)
readelf -d "$work/showings" | grep -q 'NEEDED.*\[libtwirlix_c\.so\.1\]' || {
  echo "the C example does not link libtwirlix_c.so.1" >&2
  exit 1
}
TMPDIR=$(fresh_tmp) "$work/showings"

step "examples/c with find_package"
cmake -S examples/c -B "$work/find_package" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/find_package" >/dev/null
TMPDIR=$(fresh_tmp) "$work/find_package/twirlix_c_showings"

step "examples/python through ctypes"
TMPDIR=$(fresh_tmp) TWIRLIX_C_LIBRARY="$libdir/libtwirlix_c.so.1" python3 examples/python/showings.py

step "examples/c and examples/python on an X server"
if command -v xvfb-run >/dev/null; then
  TMPDIR=$(fresh_tmp) xvfb-run -a -s "-screen 0 640x480x24" "$work/showings" x11
  TMPDIR=$(fresh_tmp) TWIRLIX_C_LIBRARY="$libdir/libtwirlix_c.so.1" \
    xvfb-run -a -s "-screen 0 640x480x24" python3 examples/python/showings.py x11
else
  missing xvfb-run
fi

echo "C API check: passed"
