#!/usr/bin/env bash
# CI phase: the Windows SDK as a Windows developer gets it, 32-bit (i686) and 64-bit (x86_64),
# each built once and used by everything after it.
#
#  1. docs/windows.md's commands, as written (scripts/doc-commands.py extracts them; a CI phase
#     that .ci/run runs anyway, scripts/ci-*.sh, is only checked to be there): among them the
#     SDK commands, which build and install the SDKs into SDK and SDK64 beside the sources.
#  2. What each SDK holds: the DLLs with their import libraries and the static archives, the
#     MinGW runtime DLLs, TwirlixHost.dll and the packages under lib/twirlix, twirlix_c.def and
#     twirlix_c.lib, the headers (each compiles alone with the MinGW compiler) and the CMake
#     package.
#  3. Built against each SDK: tests/consumer/windows with find_package (against the DLLs, against
#     the archives, and host_apart, which links the wrong host and must be refused),
#     examples/win32-window and examples/package-host (fifty rounds of the three packages), and
#     examples/c three ways: with MinGW's C compiler as strict C99 against the MinGW import
#     library, and with clang in MSVC mode and lld-link against twirlix_c.lib (no MSVC C runtime
#     is here: tests/consumer/msvc gives the program its start and Windows' own msvcrt.dll).
#  4. All of them under Wine, the 32-bit programs too in one 64-bit prefix, on one Xvfb; each
#     checks its own frames or counts and says "passed". %TEMP% is emptied before each, so the
#     first showing of each stores its picture and the second plays.
#  5. The examples' own build comments, as written, against the 32-bit SDK.
#
# Needs what scripts/ci-windows.sh installs, and its build of the `windows` preset (the by-hand
# commands of docs/windows.md use it). TWIRLIX_JOBS: the parallelism of the builds made here;
# the SDK commands, as written, use every core.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
twx_name "windows sdk"
root=$(pwd)
started=$SECONDS
jobs=$twx_jobs
twx_scratch
work=$twx_scratch

for tool in i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump \
  wine wineserver Xvfb xvfb-run clang lld-link llvm-dlltool python3; do
  command -v "$tool" >/dev/null || twx_fail "$tool is missing (scripts/ci-windows.sh installs it)"
done

twx_at_exit 'rm -rf "$root/B"'
step() { twx_step "$* ($((SECONDS - started)) s)"; }
fail() { twx_fail "$@"; }
# One prefix (64-bit, which runs the 32-bit programs too) and one Xvfb for the whole phase.
twx_wine_prefix win64
twx_start_xvfb 1280x1024x24
export DISPLAY=$twx_display

# run_doc_commands FILE...: each file's commands in one shell, from the source root, in order.
run_doc_commands() {
  local file=$1 where command commands=()
  while IFS= read -r -d '' entry; do
    where=${entry%%$'\t'*}
    command=${entry#*$'\t'}
    if [[ $command =~ ^scripts/ci-[a-z0-9-]+\.sh$ ]]; then
      [ -x "$command" ] || fail "$where: $command is no CI script"
      echo "-- $where: $command (a CI phase of its own)"
      continue
    fi
    commands+=("echo '-- $where: ${command//\'/\'\\\'\'}'" "$command")
  done < <(python3 scripts/doc-commands.py "$file")
  rm -rf B
  (IFS=$'\n'; bash -euo pipefail -c "${commands[*]}") || fail "a command of $file failed"
}

step "docs/windows.md's commands, as written"
bash -euo pipefail -c "$(declare -f run_doc_commands fail twx_fail; declare -p twx_name_word); run_doc_commands docs/windows.md"

exports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'; }
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p'; }
check_sdk() {  # SDK folder, triple
  local sdk=$1 triple=$2 name file
  for name in twirlix twirlix_effect twirlix_host twirlix_platform twirlix_c; do
    for file in "bin/lib$name.dll" "lib/lib$name.dll.a" "lib/lib$name.a"; do
      [ -f "$sdk/$file" ] || fail "$sdk holds no $file"
    done
  done
  for file in bin/libstdc++-6.dll bin/libwinpthread-1.dll bin/TwirlixHost.dll \
    lib/libTwirlixHost.dll.a lib/twirlix/PacTwirlixD5.dll lib/twirlix/PacTwirlixD6.dll \
    lib/twirlix/PacTwirlixD7.dll lib/twirlix_c.def lib/twirlix_c.lib \
    lib/cmake/Twirlix/TwirlixConfig.cmake lib/pkgconfig/twirlix.pc \
    include/twirlix/platform/windows/message_pump.h include/twirlix/component/TTwirlix.h \
    include/twirlix/host/packages/package_loader.h include/twirlix/twirlix.h; do
    [ -f "$sdk/$file" ] || fail "$sdk holds no $file"
  done
  ls "$sdk"/bin/libgcc_s_*.dll >/dev/null 2>&1 || fail "$sdk holds no libgcc_s DLL"
  exports "$sdk/bin/libtwirlix.dll" | grep -q '_ZN8TTwirlix13Rotate_CreateEv' ||
    fail "$sdk: libtwirlix.dll does not export TTwirlix::Rotate_Create"
  exports "$sdk/bin/libtwirlix_platform.dll" | grep -q 'pump_messages_for' ||
    fail "$sdk: libtwirlix_platform.dll does not export the message pump"
  exports "$sdk/bin/libtwirlix_c.dll" | grep -q '\] twirlix_set_property$' ||
    fail "$sdk: libtwirlix_c.dll does not export twirlix_set_property by its plain name"
  # The .def names every C function the DLL exports, and nothing else.
  diff <(exports "$sdk/bin/libtwirlix_c.dll" | sed -n 's/^\t\[ *[0-9]*\] //p' | sort) \
    <(sed -n 's/^ *\(twirlix_[a-z_0-9]*\).*/\1/p' "$sdk/lib/twirlix_c.def" | sort) ||
    fail "$sdk: twirlix_c.def is not the DLL's exports"
  echo "$sdk: libtwirlix_c.dll exports $(grep -c twirlix_ "$sdk/lib/twirlix_c.def") functions"
  local headers header
  headers=$(cd "$sdk/include/twirlix" && find . -name '*.h' | sed 's|^\./||' | sort)
  for header in $headers; do
    echo "#include <twirlix/$header>" | "$triple-g++-posix" -std=c++20 -fsyntax-only -Wall \
      -Wextra -Werror -DTWIRLIX_SHARED_LIBS -I"$sdk/include" -x c++ - ||
      fail "$sdk: the installed $header does not compile alone with $triple-g++"
  done
  echo "$sdk: $(wc -w <<<"$headers") headers compile alone"
}

# build_against SDK, triple, out folder: the programs of step 3.
build_against() {
  local sdk=$1 triple=$2 out=$3 toolchain="$root/cmake/$2.cmake" target machine
  mkdir -p "$out/bin"
  for project in tests/consumer/windows examples/win32-window examples/package-host; do
    cmake -S "$project" -B "$out/$(basename "$project")" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$sdk" >/dev/null
    cmake --build "$out/$(basename "$project")" -j "$jobs" >/dev/null
  done
  imports "$out/windows/consumer_dll.exe" | grep -qx 'libtwirlix.dll' ||
    fail "consumer_dll.exe does not import libtwirlix.dll"
  if imports "$out/windows/consumer_static.exe" | grep -q '^libtwirlix'; then
    fail "consumer_static.exe imports a Twirlix DLL"
  fi
  imports "$out/package-host/package_host.exe" | grep -qx 'TwirlixHost.dll' ||
    fail "package_host.exe does not import TwirlixHost.dll"

  # examples/c: MinGW's C compiler, strict C99, against the MinGW import library.
  local strict=(-std=c99 -pedantic-errors -Werror -Wall -Wextra)
  cp "$sdk"/bin/*.dll "$out/bin/"
  echo '#include <twirlix/twirlix.h>' | "$triple-gcc-posix" "${strict[@]}" -fsyntax-only \
    -I"$sdk/include" -x c -
  "$triple-gcc-posix" "${strict[@]}" -msse2 -I"$sdk/include" -o "$out/bin/showings_mingw.exe" \
    examples/c/showings.c -L"$sdk/lib" -ltwirlix_c
  # examples/c: clang in MSVC mode and lld-link against twirlix_c.lib.
  target=${triple%%-*}-pc-windows-msvc
  machine=i386
  [ "${triple%%-*}" = x86_64 ] && machine=i386:x86-64
  llvm-dlltool -m "$machine" -d tests/consumer/msvc/msvcrt.def -l "$out/msvcrt.lib"
  for source in examples/c/showings.c tests/consumer/msvc/entry.c; do
    clang --target="$target" "${strict[@]}" -Itests/consumer/msvc/crt -I"$sdk/include" \
      -c "$source" -o "$out/$(basename "$source" .c).obj"
  done
  lld-link /nologo /subsystem:console /entry:mainCRTStartup /nodefaultlib \
    /out:"$out/bin/showings_msvc.exe" "$out/showings.obj" "$out/entry.obj" \
    "$sdk/lib/twirlix_c.lib" "$out/msvcrt.lib"
  imports "$out/bin/showings_msvc.exe" | sort | tr '\n' ' ' | grep -qx 'libtwirlix_c.dll msvcrt.dll ' ||
    fail "showings_msvc.exe imports more than libtwirlix_c.dll and msvcrt.dll"
}

for arch in x86 x64; do
  if [ $arch = x86 ]; then sdk=$root/SDK triple=i686-w64-mingw32; else sdk=$root/SDK64 triple=x86_64-w64-mingw32; fi
  step "$arch: what $(basename "$sdk") holds"
  check_sdk "$sdk" "$triple"
  step "$arch: programs built against it"
  build_against "$sdk" "$triple" "$work/$arch"
done

step "under Wine, on an Xvfb of their own"
# The component keeps its stored pictures in %TEMP%, emptied before each program.
cat >"$work/run.sh" <<'RUN'
set -e
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot >/dev/null 2>&1 </dev/null
temp=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -type d -name Temp | head -n 1)
while [ $# -gt 0 ]; do
  rm -rf "${temp:?}"/*
  echo "-- $1 $2"
  (cd "$(dirname "$1")" && wine "./$(basename "$1")" $2 </dev/null)
  shift 2
done
RUN
programs=()
for arch in x86 x64; do
  out="$work/$arch"
  sdk=$root/SDK
  [ $arch = x64 ] && sdk=$root/SDK64
  programs+=("$out/windows/consumer_dll.exe" "" "$out/windows/consumer_static.exe" ""
    "$out/windows/host_apart.exe" "$sdk/lib/twirlix" "$out/bin/showings_mingw.exe" ""
    "$out/bin/showings_msvc.exe" "")
  # The examples' own commands build and run the 32-bit ones (step 5).
  [ $arch = x64 ] && programs+=("$out/win32-window/win32_window.exe" ""
    "$out/package-host/package_host.exe" "$sdk/lib/twirlix")
done
sh "$work/run.sh" "${programs[@]}" 2>/dev/null | tee "$work/run.log"
[ "$(grep -c '^windows consumer: passed' "$work/run.log")" = 4 ] || fail "a consumer failed"
[ "$(grep -c '^host apart: refused' "$work/run.log")" = 2 ] ||
  fail "a package loaded into a host apart from its own was not refused"
[ "$(grep -c '^showing 2: [1-9][0-9]* opening frames, [1-9][0-9]* closing frames drawn' "$work/run.log")" = 4 ] ||
  fail "examples/c did not play both effects, built with MinGW and with clang in MSVC mode"
grep -q '^win32-window: passed' "$work/run.log" || fail "the Win32 example failed (x64)"
grep -q '^package-host: passed' "$work/run.log" || fail "the package host failed (x64)"

step "the examples' own commands, as written, against SDK"
temp=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -type d -name Temp | head -n 1)
for example in examples/win32-window/CMakeLists.txt examples/package-host/CMakeLists.txt; do
  rm -rf "${temp:?no Temp folder in the Wine prefix}"/*
  bash -euo pipefail -c "$(declare -f run_doc_commands fail twx_fail; declare -p twx_name_word)
    { wineserver -p || true; } >/dev/null 2>&1 </dev/null
    run_doc_commands $example" | tee "$work/example.log"
  grep -qE $': passed\r?$' "$work/example.log" || fail "$example's commands did not pass"
done
echo "windows sdk: passed in $((SECONDS - started)) s"
