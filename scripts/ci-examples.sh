#!/usr/bin/env bash
# CI: the programs in examples/, each a project of its own, built against the installed Twirlix
# (find_package) and run: the one release build's install, with shared libraries (scripts/lib.sh,
# twx_linux_install). For each example it configures, builds and runs it:
#   hello        the README's small program, on the headless screen: its second showing plays
#                both effects;
#   gtk3-dialog  a GTK3 dialog on a private Xvfb (-displayfd), once under openbox (a reparenting
#                window manager) and once under picom (a compositing manager, xrender backend),
#                with --check: it verifies itself that its second opening is centred on the
#                rectangle where the dialog then shows, frame included, and that the picture it
#                played is the dialog as the screen showed it when it first closed;
#   qt5-window, sdl2-window, gtk3-headerbar, tk-window (Python over the C interface)
#                a toolkit's own window moved between three showings, each under openbox and
#                under xfwm4 with its compositor, with --check: its openings play centred on
#                the window's visible frame as the toolkit reports it (within 2 pixels).
# The runs made must be the ones docs/x11.md's table of tested desktops lists.
# Every program started is stopped by its process id.
#
# TWIRLIX_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
twx_name "examples"
twx_scratch
work=$twx_scratch
# The examples keep their stored pictures in the user's temporary directory: here, a scratch one.
mkdir -m 700 "$work/tmp"
export TMPDIR="$work/tmp"

step() { twx_step "$@"; }

step "the release build, installed into a prefix of its own"
twx_linux_install
prefix=$twx_prefix
# The prefix is no folder the dynamic loader searches, and the libraries carry no search path
# of their own (Debian forbids one): say where they are.
LD_LIBRARY_PATH=$(dirname "$(find "$prefix" -name libtwirlix.so.1)")
export LD_LIBRARY_PATH

build_example() {  # name
  step "builds: $1"
  cmake -S "examples/$1" -B "$work/build-$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
  cmake --build "$work/build-$1" -j "$twx_jobs" >/dev/null
}

# Waits until someone owns the selection ($2) on the display ($1), as a manager does once it runs;
# fails after 15 s.
owned_within() {
  local tries=0
  until xprop -display "$1" -root -notype -len 0 >/dev/null 2>&1 &&
    [ "$(selection_owner "$1" "$2")" != "0x0" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || return 1
    sleep 0.05
  done
}

# Starts a manager (the command after $1, the selection it takes) on $display and waits until it
# runs; a manager that died on a loaded machine before it took its selection is started once more.
start_manager() {
  local selection=$1
  shift
  for attempt in 1 2; do
    DISPLAY=$display twx_start_by_pid "$@" >"$work/manager.log" 2>&1
    owned_within "$display" "$selection" && return 0
    echo "no owner of $selection on $display (attempt $attempt); $1 said:" >&2
    cat "$work/manager.log" >&2
  done
  twx_fail "no manager on $display"
}

# The owner of a selection, through a one-line C program built once (no tool in the base
# packages prints it).
selection_owner() {
  if [ ! -x "$work/owner" ]; then
    printf '%s\n' '#include <X11/Xlib.h>' '#include <stdio.h>' \
      'int main(int c, char** v) { Display* d = XOpenDisplay(v[1]); if (!d) return 1;' \
      '  printf("0x%lx\n", (unsigned long)XGetSelectionOwner(d, XInternAtom(d, v[2], False)));' \
      '  XCloseDisplay(d); return 0; }' >"$work/owner.c"
    cc "$work/owner.c" -o "$work/owner" -lX11
  fi
  "$work/owner" "$1" "$2"
}

build_example hello
step "runs: hello (headless)"
"$work/build-hello/hello" | tee "$work/hello.out"
grep -Eq '^showing 2: [1-9][0-9]* opening frames, [1-9][0-9]* closing frames$' "$work/hello.out" || {
  echo "hello's second showing played no effect" >&2
  exit 1
}

# Starts a private Xvfb with the desktop named ($1) on it; sets $display. The manager ends with
# the server (twx_stop_xvfb), and xfwm4's session bus with it.
start_desktop() {
  twx_start_xvfb 800x600x24
  display=$twx_display
  case $1 in
    openbox)
      start_manager WM_S0 openbox --sm-disable
      sleep 0.5  # it owns the selection before it manages windows: one mapped now stays bare
      ;;
    picom)
      start_manager _NET_WM_CM_S0 picom --backend xrender --no-fading-openclose
      sleep 0.3  # its first full repaint
      ;;
    xfwm4)
      # Its own session bus for its settings; no accessibility bus, which would outlive it.
      start_manager _NET_WM_CM_S0 env NO_AT_BRIDGE=1 dbus-run-session -- xfwm4 --compositor=on \
        --replace
      sleep 0.5
      ;;
  esac
}

# Runs an example ($1) with --check on a desktop of its own ($2): the command after them. Each
# run is noted in $work/runs, which docs/x11.md's table must match.
run_checked() {
  local example=$1 desktop=$2
  shift 2
  step "runs: $example under $desktop"
  start_desktop "$desktop"
  DISPLAY=$display GDK_BACKEND=x11 QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 SDL_VIDEODRIVER=x11 \
    "$@" --check
  twx_stop_xvfb  # its manager ends with it
  echo "$desktop $example" >>"$work/runs"
}

# The examples column of the table in docs/x11.md ("Where it is tested") against the runs made.
check_tested_table() {
  python3 - "$work/runs" docs/x11.md <<'PYTHON'
import re, sys
runs = {tuple(line.split()) for line in open(sys.argv[1])}
text = open(sys.argv[2]).read()
section = text.split("## Where it is tested", 1)[1].split("\n## ", 1)[0]
listed = set()
for line in section.splitlines():
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) < 3 or not cells[0].startswith("`"):
        continue
    desktop = cells[0].strip("`")
    listed |= {(desktop, name) for name in re.findall(r"`([^`]+)`", cells[2])}
missing, unlisted = sorted(listed - runs), sorted(runs - listed)
for desktop, name in missing:
    print(f"docs/x11.md says {name} runs under {desktop}, and it did not", file=sys.stderr)
for desktop, name in unlisted:
    print(f"{name} ran under {desktop}, and docs/x11.md's table does not say so", file=sys.stderr)
sys.exit(1 if missing or unlisted else 0)
PYTHON
}

build_example gtk3-dialog
for desktop in openbox picom; do
  run_checked gtk3-dialog "$desktop" "$work/build-gtk3-dialog/gtk3-dialog"
done

# The toolkits' own windows, each moved between its showings: Qt 5, SDL 2, a GTK window with a
# header bar (client-side decorations, invisible shadow margins) and Tk from Python over the C
# interface; each checks that its openings play centred on its visible frame.
for example in qt5-window sdl2-window gtk3-headerbar; do build_example "$example"; done
c_library=$(find "$prefix" -name 'libtwirlix_c.so.1' | head -n 1)
for desktop in openbox xfwm4; do
  for example in qt5-window sdl2-window gtk3-headerbar; do
    run_checked "$example" "$desktop" "$work/build-$example/$example"
  done
  TWIRLIX_C_LIBRARY=$c_library PYTHONPATH=examples/python \
    run_checked tk-window "$desktop" python3 examples/tk-window/window.py
done
step "docs/x11.md's table says what ran"
check_tested_table
step "all examples built and ran"
