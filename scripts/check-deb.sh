#!/usr/bin/env bash
# Checks the .debs of a Twirlix build (cmake/TwirlixDeb.cmake): usage check-deb.sh DEB...
# Lists what each holds (dpkg -c) and needs (Depends), and fails unless there are the three
# packages, libtwirlix1 (the shared libraries), libtwirlix-dev (headers, static libraries, the
# linker's links, CMake and pkg-config files) and twirlix (the programs, their man pages and the
# packages), each in its section, and the files are where Debian puts them: programs in /usr/bin
# with their man pages, libraries, packages, CMake and pkg-config files under
# /usr/lib/<multiarch>, the public headers (and no others) under /usr/include/twirlix; nothing
# outside /usr. The dependencies must be Debian package names. Last, lintian must find no error.
set -euo pipefail
[ $# -gt 0 ] || {
  echo "usage: $0 DEB..." >&2
  exit 2
}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
lib=./usr/lib/$multiarch

failures=0
fail() {
  echo "check-deb: $*" >&2
  failures=$((failures + 1))
}

# The files each package must hold, and its section.
expected_files() {
  case $1 in
    libtwirlix1)
      for name in twirlix twirlix_effect twirlix_host twirlix_platform; do
        echo "$lib/lib$name.so.1.0.0"
        echo "$lib/lib$name.so.1"
      done
      ;;
    libtwirlix-dev)
      for name in twirlix twirlix_effect twirlix_host twirlix_platform; do
        echo "$lib/lib$name.a"
        echo "$lib/lib$name.so"
      done
      printf '%s\n' "$lib"/cmake/Twirlix/TwirlixConfig.cmake \
        "$lib"/cmake/Twirlix/TwirlixConfigVersion.cmake "$lib"/cmake/Twirlix/TwirlixTargets.cmake \
        "$lib"/pkgconfig/twirlix.pc ./usr/include/twirlix/component/TTwirlix.h \
        ./usr/include/twirlix/version.h ./usr/share/man/man3/twirlix-api.3.gz \
        ./usr/include/twirlix/host/objects/TForm.h ./usr/include/twirlix/platform/display.h \
        ./usr/include/twirlix/effect/frame_event.h
      ;;
    twirlix)
      printf '%s\n' ./usr/bin/twirlix ./usr/bin/twirlix-designer ./usr/share/man/man1/twirlix.1.gz \
        ./usr/share/man/man1/twirlix-designer.1.gz "$lib"/twirlix/PacTwirlixD7.so \
        "$lib"/twirlix/PacTwirlixD6.so "$lib"/twirlix/PacTwirlixD5.so
      ;;
  esac
  echo "./usr/share/doc/$1/copyright"
  echo "./usr/share/doc/$1/changelog.Debian.gz"
}
declare -A sections=([libtwirlix1]=libs [libtwirlix-dev]=libdevel [twirlix]=graphics)

check_one() {
  local deb=$1 package arch depends listing
  package=$(dpkg-deb -f "$deb" Package)
  arch=$(dpkg-deb -f "$deb" Architecture)
  depends=$(dpkg-deb -f "$deb" Depends)
  # Symbolic links are listed as "name -> target": the name is what is checked.
  listing=$(dpkg -c "$deb" | awk '{ print $6 }')
  echo "$(basename "$deb"): $package $(dpkg-deb -f "$deb" Version) $arch," \
    "section $(dpkg-deb -f "$deb" Section)"
  echo "Depends: $depends"
  grep -v '/$' <<<"$listing"
  [ -n "${sections[$package]:-}" ] || {
    fail "$deb: unexpected package $package"
    return
  }
  seen+=("$package")
  [ "$(dpkg-deb -f "$deb" Section)" = "${sections[$package]}" ] ||
    fail "$package: section $(dpkg-deb -f "$deb" Section), not ${sections[$package]}"
  while read -r file; do
    grep -qxF "$file" <<<"$listing" || fail "$package: missing $file"
  done < <(expected_files "$package")
  while read -r file; do
    case $file in
      ./ | ./usr/ | ./usr/bin/ | ./usr/lib/ | ./usr/include/ | ./usr/share/ | ./usr/share/man/) ;;
      ./usr/bin/* | ./usr/share/man/man[13]/* | "$lib"/* | ./usr/include/twirlix/* | ./usr/share/doc/* | ./usr/share/bash-completion/*) ;;
      *) fail "$package: $file is not where Debian puts such a file" ;;
    esac
  done <<<"$listing"
  # Internal headers stay out: the stored-pair files, the composition kernels, tests and tools.
  if grep -E '^\./usr/include/twirlix/(effect/(store|compose)|tests|tools|bench|fuzz|package)/' \
    <<<"$listing"; then
    fail "$package: internal headers are installed"
  fi
  # Control files as Debian has them, whatever the source tree's modes: scripts 0755, the rest
  # 0644.
  while read -r mode name; do
    case $mode in
      -rw-r--r-- | -rwxr-xr-x | drwxr-xr-x) ;;
      *) fail "$package: control file $name is $mode" ;;
    esac
  done < <(dpkg-deb --ctrl-tarfile "$deb" | tar -tv | awk '{ print $1, $6 }')
  [ "$arch" = amd64 ] || [ "$(dpkg --print-architecture)" != amd64 ] || fail "$package: architecture $arch"
  if grep -q ';' <<<"$(dpkg-deb -f "$deb" Description)"; then
    fail "$package: a ';' in the description (a CMake list joined)"
  fi
  case $package in
    twirlix)
      # The help's π stays π in the man page, whatever the build's locale.
      dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/twirlix.1.gz | zcat |
        grep -q '2πN' || fail "twirlix: twirlix.1 does not show the help's 2πN"
      for needed in libpng16-16 libgif7 libwebp; do
        grep -q "\\b$needed" <<<"$depends" || fail "twirlix: Depends names no $needed"
      done
      ;;
    libtwirlix-dev)
      for needed in libtwirlix1 libx11-dev libxext-dev; do
        grep -q "\\b$needed\\b" <<<"$depends" || fail "libtwirlix-dev: Depends names no $needed"
      done
      ;;
    libtwirlix1)
      for needed in libc6 libstdc++6 libx11-6; do
        grep -q "\\b$needed\\b" <<<"$depends" || fail "libtwirlix1: Depends names no $needed"
      done
      ;;
  esac
}

seen=()
for deb in "$@"; do
  check_one "$deb"
  echo
done
for package in "${!sections[@]}"; do
  [[ " ${seen[*]} " == *" $package "* ]] || fail "no package $package among $*"
done

if command -v lintian >/dev/null; then
  # Errors fail; warnings and notes are shown. lintian refuses to run as root unless told.
  lintian_output=$(lintian --fail-on error --allow-root "$@" 2>&1) || {
    echo "$lintian_output" >&2
    fail "lintian finds errors"
  }
  echo "lintian: no error${lintian_output:+; it says:}"
  [ -z "$lintian_output" ] || echo "$lintian_output"
elif [ "${CI:-}" = true ]; then
  fail "lintian is not installed"
else
  echo "check-deb: lintian is not installed: the packages are not checked with it" >&2
fi

if [ "$failures" -gt 0 ]; then
  echo "check-deb: $failures fault(s) in $*" >&2
  exit 1
fi
echo "check-deb: ${#seen[@]} packages, every file where Debian puts it"
