#!/usr/bin/env bash
# CI: Twirlix as a user gets it. Builds a release configured for /usr (libraries, packages and
# tools; no tests or benchmarks), installs it into a scratch prefix, compiles each installed
# header alone, runs the installed programs and builds tests/consumer against that prefix with
# find_package, then with pkg-config alone; builds it once more through add_subdirectory of this
# tree; makes the .deb and checks what it holds and needs, then builds the consumer against the
# unpacked .deb. Every consumer build runs the program.
#
# TWIRLIX_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${TWIRLIX_JOBS:-$(nproc)}
build=build/consumer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The component keeps its stored picture in the user's temporary directory: here, a scratch one.
mkdir -m 700 "$work/tmp"
export TMPDIR="$work/tmp"

step() { echo "== consumer check: $*"; }

step "release build for /usr"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTWIRLIX_TESTS=OFF -DTWIRLIX_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

step "installed into a scratch prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

consumer_cmake() {  # name, then the consumer's configure options
  local name=$1
  shift
  cmake -S tests/consumer -B "$work/$name" -G Ninja "$@" >/dev/null
  cmake --build "$work/$name" -j "$jobs" >/dev/null
  ctest --test-dir "$work/$name" --output-on-failure
}

step "each installed header compiles alone"
headers=$(cd "$prefix/include/twirlix" && find . -name '*.h' | sed 's|^\./||' | sort)
for header in $headers; do
  echo "#include \"$header\"" | c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror \
    -I"$prefix/include/twirlix" -x c++ - || {
    echo "the installed $header does not compile alone" >&2
    exit 1
  }
done
echo "$(wc -w <<<"$headers") headers"

installed_programs() {  # the install's prefix
  "$1/bin/twirlix" render --size 64x48 --screen 160x120 --wdmin-create 8 --dobwd-create 8 \
    --wdmin-close 8 --dobwd-close 8 --out "$work/render.webp"
  # The designer finds the installed packages from its own place (the dynamic loader says which).
  LD_DEBUG=files "$1/bin/designer" list 2>"$work/designer.trace"
  grep -q "file=$1/bin/\.\./lib.*/twirlix/PacTwirlixD7\.so" "$work/designer.trace" || {
    echo "the designer in $1 did not load the package installed beside it" >&2
    exit 1
  }
}

step "the installed programs"
installed_programs "$prefix"

step "find_package against the prefix"
consumer_cmake find_package -DCMAKE_PREFIX_PATH="$prefix"

step "pkg-config against the prefix"
pc_dir=$(dirname "$(find "$prefix" -name twirlix.pc)")
mkdir -p "$work/pkg-config"
# shellcheck disable=SC2046  # the flags are words
c++ -std=c++20 -o "$work/pkg-config/twirlix_consumer" tests/consumer/consumer.cpp \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs twirlix)
"$work/pkg-config/twirlix_consumer"

step "add_subdirectory of the source tree"
consumer_cmake add_subdirectory -DTWIRLIX_SOURCE_DIR="$root"

step "the .deb"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/twirlix_*_amd64.deb 2>/dev/null || ls "$build"/twirlix_*.deb)
scripts/check-deb.sh "$deb"

step "the .deb's programs and find_package against it, unpacked"
dpkg-deb -x "$deb" "$work/deb"
installed_programs "$work/deb/usr"
consumer_cmake deb -DCMAKE_PREFIX_PATH="$work/deb/usr"
echo "consumer check: passed"
