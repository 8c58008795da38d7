#!/bin/sh
# under_openbox.sh OPENBOX WINE PROGRAM ARGUMENT...: runs PROGRAM under Wine with openbox managing
# the windows of the X display $DISPLAY names, and stops that openbox (by its process id) after.
set -eu
openbox=$1 wine=$2
shift 2
[ -n "${DISPLAY:-}" ] || { echo "under_openbox: no X display" >&2; exit 1; }
"$openbox" --sm-disable >/dev/null 2>&1 </dev/null &
manager=$!
trap 'kill "$manager" 2>/dev/null || true; wait "$manager" 2>/dev/null || true' EXIT
# Until openbox holds the display's window manager selection (at most 5 s): it then answers
# for the root window, which xprop shows as _NET_SUPPORTING_WM_CHECK.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1))
  [ "$tries" -le 50 ] || { echo "under_openbox: openbox did not start" >&2; exit 1; }
  sleep 0.1
done
"$wine" "$@"
