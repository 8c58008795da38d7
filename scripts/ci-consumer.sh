#!/usr/bin/env bash
# CI: Twirlix as a user gets it, from the one release build configured for /usr with shared
# libraries (scripts/lib.sh, twx_linux_install; scripts/ci-release.sh runs its tests) and its
# install in a scratch prefix: checks each shared library's SONAME and that it exports its public
# face alone, compiles each installed header alone, runs the installed programs and builds
# tests/consumer against that prefix with find_package (the shared libraries), then with
# pkg-config alone; builds it once more through add_subdirectory of this tree (the static ones);
# makes the three .debs and checks what they hold and need, and lintian's verdict on them
# (scripts/check-deb.sh), installs them beside Qt's development packages
# (scripts/check-deb-install.sh, under CI), then builds the consumer against the unpacked .debs.
# Every consumer build runs the program.
#
# TWIRLIX_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib.sh
twx_name "consumer check"
jobs=$twx_jobs
twx_scratch
work=$twx_scratch
# The component keeps its stored picture in the user's temporary directory: here, a scratch one.
mkdir -m 700 "$work/tmp"
export TMPDIR="$work/tmp"

step() { twx_step "$@"; }

twx_apt_install lintian  # it judges the .debs (scripts/check-deb.sh)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

step "the release build for /usr with shared libraries, installed into a prefix of its own"
twx_linux_install
build=$twx_release
prefix=$twx_prefix

shared_libraries() {  # the install's library folder
  local name file soname
  for name in twirlix twirlix_effect twirlix_host twirlix_platform; do
    file="$1/lib$name.so.1"
    if ! [ -L "$file" ] || ! [ -f "$1/lib$name.so.1.0.0" ] || ! [ -L "$1/lib$name.so" ]; then
      echo "$1 holds no lib$name.so.1.0.0 with its links lib$name.so.1 and lib$name.so" >&2
      exit 1
    fi
    soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = "lib$name.so.1" ] || {
      echo "lib$name.so.1 has the SONAME '$soname'" >&2
      exit 1
    }
    # Only the public face: nothing of our layer's insides, the kernels or any unnamed namespace.
    if nm -D --defined-only -C "$file" | grep -E 'platform::layer|effect::compose|anonymous namespace'; then
      echo "lib$name.so.1 exports more than its public face" >&2
      exit 1
    fi
    echo "lib$name.so.1: SONAME $soname, $(nm -D --defined-only "$file" | wc -l) symbols exported"
  done
  nm -D --defined-only -C "$1/libtwirlix.so.1" | grep -q 'TTwirlix::Rotate_Create()' || {
    echo "libtwirlix.so.1 does not export TTwirlix::Rotate_Create" >&2
    exit 1
  }
}

step "the shared libraries"
shared_libraries "$prefix/lib/$multiarch"

consumer_cmake() {  # name, then the consumer's configure options
  local name=$1
  shift
  cmake -S tests/consumer -B "$work/$name" -G Ninja "$@" >/dev/null
  cmake --build "$work/$name" -j "$jobs" >/dev/null
  ctest --test-dir "$work/$name" --output-on-failure
}

# Under their prefix, with the install's include folder alone on the path.
step "each installed header compiles alone"
headers=$(cd "$prefix/include/twirlix" && find . -name '*.h' | sed 's|^\./||' | sort)
for header in $headers; do
  echo "#include <twirlix/$header>" | c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror \
    -I"$prefix/include" -x c++ - || {
    echo "the installed $header does not compile alone" >&2
    exit 1
  }
done
echo "$(wc -w <<<"$headers") headers"

installed_programs() {  # the install's prefix
  "$1/bin/twirlix" render --size 64x48 --screen 160x120 --wdmin-create 8 --dobwd-create 8 \
    --wdmin-close 8 --dobwd-close 8 --out "$work/render.webp"
  # The designer finds the installed packages from its own place (the dynamic loader says which).
  LD_DEBUG=files "$1/bin/twirlix-designer" list 2>"$work/designer.trace"
  grep -q "file=$1/bin/\.\./lib.*/twirlix/PacTwirlixD7\.so" "$work/designer.trace" || {
    echo "twirlix-designer in $1 did not load the package installed beside it" >&2
    exit 1
  }
}

step "the installed programs"
installed_programs "$prefix"

links_shared() {  # a consumer program
  readelf -d "$1" | grep -q 'NEEDED.*\[libtwirlix\.so\.1\]' || {
    echo "$1 does not link libtwirlix.so.1" >&2
    exit 1
  }
}

# The scratch prefix is no folder the dynamic loader searches, and the libraries carry no search
# path of their own (Debian forbids one): say where they are.
step "find_package against the prefix"
LD_LIBRARY_PATH="$prefix/lib/$multiarch" consumer_cmake find_package -DCMAKE_PREFIX_PATH="$prefix"
links_shared "$work/find_package/twirlix_consumer"

step "pkg-config against the prefix"
pc_dir=$(dirname "$(find "$prefix" -name twirlix.pc)")
mkdir -p "$work/pkg-config"
# shellcheck disable=SC2046  # the flags are words
c++ -std=c++20 -o "$work/pkg-config/twirlix_consumer" tests/consumer/consumer.cpp \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs twirlix)
links_shared "$work/pkg-config/twirlix_consumer"
LD_LIBRARY_PATH="$prefix/lib/$multiarch" "$work/pkg-config/twirlix_consumer"
# shellcheck disable=SC2046
c++ -std=c++20 -o "$work/pkg-config/old_include_path" tests/consumer/old_include_path.cpp \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs twirlix)
LD_LIBRARY_PATH="$prefix/lib/$multiarch" "$work/pkg-config/old_include_path"

step "add_subdirectory of the source tree (static libraries)"
consumer_cmake add_subdirectory -DTWIRLIX_SOURCE_DIR="$root"

step "the .debs"
rm -f "$build"/*.deb
# Made as from a tree that `git archive` unpacked under umask 002, whose files are 0664: the
# control files in the packages must still be 0644 (scripts/check-deb.sh).
triggers=cmake/debian/triggers
triggers_mode=$(stat -c %a "$triggers")
chmod 0664 "$triggers"
(cd "$build" && cpack -G DEB >/dev/null) || {
  chmod "$triggers_mode" "$triggers"
  exit 1
}
chmod "$triggers_mode" "$triggers"
debs=("$build"/*.deb)
scripts/check-deb.sh "${debs[@]}"
# Installing them changes the system: under CI (a clean machine, as root) or when asked.
if [ "${CI:-}" = true ] || [ -n "${TWIRLIX_INSTALL_DEBS:-}" ]; then
  step "the .debs installed together beside Qt's development packages"
  scripts/check-deb-install.sh "${debs[@]}"
else
  echo "consumer check: the .debs are not installed (CI=true or TWIRLIX_INSTALL_DEBS=1 does)"
fi

step "the .debs' libraries and programs, and find_package against them, unpacked"
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$work/deb"
done
shared_libraries "$work/deb/usr/lib/$multiarch"
installed_programs "$work/deb/usr"
LD_LIBRARY_PATH="$work/deb/usr/lib/$multiarch" consumer_cmake deb_consumer -DCMAKE_PREFIX_PATH="$work/deb/usr"
links_shared "$work/deb_consumer/twirlix_consumer"
echo "consumer check: passed"
