#!/usr/bin/env bash
# CI: our public headers live beside the toolkits an application includes with them. Each public
# header (what the libraries copy into their include directory) is compiled, -fsyntax-only with
# the project's warnings as errors, in a tiny source of its own with each toolkit's headers before
# it and again after it: GLib, GTK 3, Xlib and Qt Widgets on Linux; <windows.h>, whole and lean,
# with the MinGW-w64 cross compiler. Every source then uses the toolkit's own macros (TRUE, None,
# Bool, signals, SW_HIDE, SRCCOPY, OF_READ ...), so a header that removes or redefines one of
# them fails as surely as one that a toolkit's macro breaks. One more source per toolkit and order
# includes every header at once and names what win32.h offers.
#
# Usage: check-public-headers.sh [linux|windows|all]     (default: all)
# A toolkit or the cross compiler that is not installed is skipped with a message, except under
# CI=true, where that fails. TWIRLIX_JOBS sets how many compile at once (default: every core);
# TWIRLIX_KEEP=1 keeps the generated sources and the compiler's messages.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
case $what in linux | windows | all) ;; *)
  echo "usage: $0 [linux|windows|all]" >&2
  exit 2
  ;;
esac
source scripts/lib.sh
twx_name "check-public-headers"
jobs=$twx_jobs
twx_scratch  # TWIRLIX_KEEP=1 keeps it, and says where
work=$twx_scratch
warnings="-Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
          -Woverloaded-virtual -Werror"
missing=()
jobs_file=$work/jobs
: >"$jobs_file"

# The public headers of one platform are those its configuration copies into the build tree's
# include directory; configuring the libraries alone is enough to have them.
public_include_dir() {  # build folder, then extra configure options
  local build=$1
  shift
  cmake -S . -B "$build" -DTWIRLIX_TESTS=OFF -DTWIRLIX_BENCH=OFF -DTWIRLIX_TOOLS=OFF \
    -DTWIRLIX_PACKAGES=OFF -DTWIRLIX_INSTALL=OFF "$@" >"$build.log" 2>&1 || {
    cat "$build.log" >&2
    echo "check-public-headers: configuring $build failed" >&2
    exit 1
  }
  echo "$build/include"
}

# A toolkit's headers are not ours: their own warnings are theirs (-isystem), ours stay errors.
as_system() { sed -E 's/(^| )-I/\1-isystem /g' <<<"$*"; }

# toolkit NAME PLATFORM "FLAGS" "INCLUDES" "USE": records one toolkit; INCLUDES are the lines an
# application writes to include it, USE what it then writes with the toolkit's macros.
names=()
declare -A platform_of flags_of includes_of use_of
toolkit() {
  names+=("$1")
  platform_of[$1]=$2
  flags_of[$1]=$3
  includes_of[$1]=$4
  use_of[$1]=$5
}

pkg_flags() {  # the first of the pkg-config modules that is installed: its compile flags
  local module
  for module in "$@"; do
    if pkg-config --exists "$module" 2>/dev/null; then
      as_system "$(pkg-config --cflags "$module")"
      return 0
    fi
  done
  return 1
}

linux_toolkits() {
  local flags
  if flags=$(pkg_flags glib-2.0); then
    toolkit glib linux "$flags" '#include <glib.h>' '
static_assert(TRUE && !FALSE && MAX(1, 2) == 2);
[[maybe_unused]] static const gboolean toolkit_flag = TRUE;'
  else missing+=("GLib (pkg-config glib-2.0)"); fi
  if flags=$(pkg_flags gtk+-3.0); then
    toolkit gtk3 linux "$flags" '#include <gtk/gtk.h>' '
static_assert(TRUE && !FALSE);
[[maybe_unused]] static GtkWidget* (*const toolkit_window)(GtkWindowType) = gtk_window_new;'
  else missing+=("GTK 3 (pkg-config gtk+-3.0)"); fi
  if flags=$(pkg_flags x11); then
    toolkit xlib linux "$flags" '#include <X11/Xlib.h>
#include <X11/Xutil.h>' '
static_assert(True && !False && None == 0L && Success == 0 && Always == 2);
[[maybe_unused]] static const Bool toolkit_flag = True;
[[maybe_unused]] static Status (*const toolkit_attributes)(Display*, Window, XWindowAttributes*) =
    XGetWindowAttributes;'
  else missing+=("Xlib (pkg-config x11)"); fi
  if flags=$(pkg_flags Qt6Widgets Qt5Widgets); then
    toolkit qt linux "$flags -fPIC" '#include <QtWidgets>' '
class ToolkitUse : public QObject {
  Q_OBJECT
 signals:
  void changed();
 public slots:
  void poke() {
    foreach (const QString& word, QStringList{QStringLiteral("a")}) {
      if (!word.isEmpty()) emit changed();
    }
  }
};'
  else missing+=("Qt Widgets (pkg-config Qt6Widgets or Qt5Widgets)"); fi
}

# What a Win32 program writes with the system's own macros, after or before our headers.
win32_use='
static_assert(SW_HIDE == 0 && SW_SHOW == 5 && INFINITE == 0xFFFFFFFF && SRCCOPY == 0x00CC0020);
static_assert(BI_RGB == 0 && DIB_RGB_COLORS == 0 && HFILE_ERROR == -1 && TRUE && !FALSE);
[[maybe_unused]] static bool toolkit_store(HWND window, HDC screen, HDC memory, HANDLE event) {
  ShowWindow(window, SW_HIDE);
  ShowWindow(window, SW_SHOW);
  BitBlt(memory, 0, 0, 8, 8, screen, 0, 0, SRCCOPY);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biCompression = BI_RGB;
  GetDIBits(memory, nullptr, 0, 8, nullptr, &info, DIB_RGB_COLORS);
  OFSTRUCT of{};
  if (OpenFile("a.bin", &of, OF_EXIST) == HFILE_ERROR) return false;
  const HFILE in = OpenFile("a.bin", &of, OF_READ);
  const HFILE out = OpenFile("b.bin", &of, OF_CREATE | OF_WRITE);
  WaitForSingleObject(event, INFINITE);
  return in != HFILE_ERROR && out != HFILE_ERROR;
}'

# The whole <windows.h> and the lean one. (No min and max macros with either: MinGW-w64's C++
# library defines NOMINMAX itself.)
windows_toolkits() {
  toolkit windows windows '' '#include <windows.h>' "$win32_use
// The application asked for the whole <windows.h>, and has what a lean one leaves out.
#ifdef WIN32_LEAN_AND_MEAN
#error a header of ours asked for the lean <windows.h>
#endif
[[maybe_unused]] static const auto toolkit_shell = &ShellExecuteA;"
  toolkit windows-lean windows '' '#define WIN32_LEAN_AND_MEAN
#include <windows.h>' "$win32_use"
}

# Everything at once, naming what win32.h offers the effects, so that the names survive too.
all_headers_use='
[[maybe_unused]] static const unsigned ours[] = {
    platform::srccopy,  platform::dib_rgb_colors, platform::bi_rgb,    platform::of_read,
    platform::of_write, platform::of_create,      platform::of_exist,  platform::infinite,
    static_cast<unsigned>(platform::sw_hide),     static_cast<unsigned>(platform::sw_show)};
static_assert(platform::bool_true != platform::bool_false && platform::hfile_error == -1);
[[maybe_unused]] static platform::HFILE (*const ours_open)(const char*, platform::OFSTRUCT*,
                                                           platform::UINT) = platform::OpenFile;'

# job PLATFORM INCLUDE_DIR HEADER TOOLKIT ORDER: writes the source; its compile is queued.
job() {
  local platform=$1 include_dir=$2 header=$3 name=$4 order=$5
  local slug=${header//\//_}
  local source=$work/$platform/${slug%.h}.$name.$order.cpp
  mkdir -p "$work/$platform"
  {
    echo "// $header $order ${name}'s headers"
    if [ "$header" = all ]; then
      local ours
      ours=$(cd "$include_dir/twirlix" && find . -name '*.h' | sed 's|^\./||' | sort |
        sed 's/.*/#include <twirlix\/&>/')
    else
      ours="#include <twirlix/$header>"
    fi
    if [ "$order" = after ]; then
      # The toolkit's lines, precompiled (see precompile): the same text, parsed once.
      printf '#include "toolkit-%s.h"  // %s\n%s\n' "$name" \
        "$(tr '\n' ' ' <<<"${includes_of[$name]}")" "$ours"
    else
      printf '%s\n%s\n' "$ours" "${includes_of[$name]}"
    fi
    echo "${use_of[$name]}"
    if [ "$header" = all ]; then echo "$all_headers_use"; fi
  } >"$source"
  printf '%s\t%s\t%s\t%s\t%s\n' "$platform" "$source" "$include_dir" "$name" "$header $order" \
    >>"$jobs_file"
}

queue_platform() {  # platform, include directory
  local platform=$1 include_dir=$2 header name order
  local headers
  headers=$(cd "$include_dir/twirlix" && find . -name '*.h' | sed 's|^\./||' | sort)
  for name in "${names[@]}"; do
    [ "${platform_of[$name]}" = "$platform" ] || continue
    for header in $headers all; do
      for order in after before; do job "$platform" "$include_dir" "$header" "$name" "$order"; done
    done
  done
}

if [ "$what" != windows ]; then
  linux_toolkits
  linux_include=$(public_include_dir "$work/build-linux")
  queue_platform linux "$linux_include"
fi
if [ "$what" != linux ]; then
  if command -v i686-w64-mingw32-g++-posix >/dev/null || command -v i686-w64-mingw32-g++ >/dev/null
  then
    windows_toolkits
    windows_include=$(public_include_dir "$work/build-windows" \
      --toolchain cmake/i686-w64-mingw32.cmake)
    queue_platform windows "$windows_include"
  else
    missing+=("the MinGW-w64 cross compiler (i686-w64-mingw32-g++)")
  fi
fi

if [ ${#missing[@]} -gt 0 ]; then
  for m in "${missing[@]}"; do echo "check-public-headers: $m is not installed" >&2; done
  if [ "${CI:-}" = true ]; then
    echo "check-public-headers: under CI every toolkit is needed" >&2
    exit 1
  fi
  echo "check-public-headers: those are skipped" >&2
fi

compiler_for() {  # platform
  if [ "$1" = windows ]; then
    command -v i686-w64-mingw32-g++-posix || command -v i686-w64-mingw32-g++
  else
    echo c++
  fi
}

# One compile: the flags of the source's toolkit; a failure leaves its messages beside it.
compile() {  # platform, source, include dir, toolkit flags
  # shellcheck disable=SC2086  # the flags are words
  "$(compiler_for "$1")" -std=c++20 -fsyntax-only $warnings -I"$3" $4 "$2" >"${2%.cpp}.log" 2>&1 ||
    echo "$2" >>"$work/failed"
}
export -f compile compiler_for
export warnings work

# Where a toolkit's headers come first, its lines are one header beside the sources, precompiled
# once with the very flags of their compiles: Qt's alone take seconds to parse, a hundred times
# over otherwise. The compiler takes the precompiled form only where it stands for the same text
# under the same options, and reads the header itself elsewhere, so what is checked is the same.
precompile() {  # platform, include dir, toolkit
  local header="$work/$1/toolkit-$3.h"
  printf '%s\n' "${includes_of[$3]}" >"$header"
  # shellcheck disable=SC2086  # the flags are words
  "$(compiler_for "$1")" -std=c++20 $warnings -I"$2" ${flags_of[$3]} -x c++-header "$header" \
    -o "$header.gch" >"$header.log" 2>&1 || rm -f "$header.gch"
}
while IFS=$'\t' read -r platform _ include_dir name _; do
  echo "$platform"$'\t'"$include_dir"$'\t'"$name"
done <"$jobs_file" | sort -u | {
  while IFS=$'\t' read -r platform include_dir name; do
    precompile "$platform" "$include_dir" "$name" &
  done
  wait
}

while IFS=$'\t' read -r platform source include_dir name _; do
  printf '%s\0%s\0%s\0%s\0' "$platform" "$source" "$include_dir" "${flags_of[$name]}"
done <"$jobs_file" | xargs -0 -n 4 -P "$jobs" bash -c 'compile "$@"' _

total=$(wc -l <"$jobs_file")
if [ -s "$work/failed" ]; then
  echo "check-public-headers: $(wc -l <"$work/failed") of $total sources do not compile:" >&2
  sort "$work/failed" | while read -r source; do
    grep -F "$source" "$jobs_file" | awk -F'\t' '{print "  " $1 ": " $5 " " $4}' >&2
  done
  sort "$work/failed" | head -n 3 | while read -r source; do
    echo "== $(head -n 1 "$source" | sed 's|^// ||') (${source##*/})" >&2
    cat "$source" >&2
    echo "-- its compiler says:" >&2
    head -n 25 "${source%.cpp}.log" >&2
  done
  exit 1
fi
echo "check-public-headers: $total sources compiled: every public header before and after" \
  "each toolkit"
