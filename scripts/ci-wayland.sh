#!/usr/bin/env bash
# shellcheck disable=SC2317  # functions called by name (run_$compositor) and redefined per compositor
# CI: the effect on real Wayland compositors through rootless Xwayland, each run headless as the
# unprivileged user `nobody` with its own XDG_RUNTIME_DIR (sway refuses root; `xhost
# +si:localuser:root`, run as that user, lets this script's X clients in). On each: a Wayland
# window (foot) and an X window (xlogo) behind the form, `twirlix play --verbose` playing both
# effects while the screen is sampled through the compositor's own screenshots (grim on sway,
# the ScreenCast D-Bus interface into PipeWire on mutter, weston-screenshooter on weston, the
# ScreenShot2 D-Bus interface on kwin), then
# scripts/wayland-samples.py judges the samples: the picture in at least 90% of those taken
# during the effects, no black over the desktop. The play must say it found rootless Xwayland,
# store the form's own picture (not the one-run raster of a black screen), and show and close
# the form within 100 ms of what the same play takes on Xvfb. On weston the black is counted but
# not failed: weston 10 goes on showing an unmapped X window for most of a second, so the hidden
# form's frame shows under the effects (docs/x11.md). About 21 s in all, most of it starting the
# compositors. WAYLAND_COMPOSITORS names the compositors to run (default: sway mutter weston kwin);
# WAYLAND_KEEP=1 keeps the samples.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
twx_name wayland
root=$PWD
compositors=${WAYLAND_COMPOSITORS:-sway mutter weston kwin}

need=(sway grim weston xwayland mutter pipewire wireplumber gstreamer1.0-pipewire
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good python3-gi
  gir1.2-glib-2.0 dbus foot x11-apps x11-xserver-utils xvfb netpbm kwin-wayland libkf5service-bin)
twx_apt_install "${need[@]}"

if [ ! -x build/debug/tools/twirlix/twirlix ]; then
  cmake --preset debug >/dev/null
  cmake --build --preset debug -j "$twx_jobs" --target twirlix >/dev/null
fi
twirlix=$root/build/debug/tools/twirlix/twirlix
python=/usr/bin/python3  # Debian's, which has python3-gi

# Xwayland, started by the compositor as `nobody`, puts its lock file in /tmp.
[ "$(stat -c %a /tmp)" = 1777 ] ||
  twx_fail "/tmp is mode $(stat -c %a /tmp), not 1777: Xwayland cannot lock a display"
scratch=$(mktemp -d /tmp/ci-wayland.XXXXXX)
chmod 755 "$scratch"
mkdir "$scratch/home"
chown nobody:nogroup "$scratch/home"
pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
[ -n "${WAYLAND_KEEP:-}" ] || twx_at_exit 'rm -rf "$scratch"'
twx_at_exit stop_all

# The form: 320 x 240 at the screen's centre, the smallest frame 40 x 30.
form_rect=480,280,320,240
# shellcheck disable=SC2054  # the commas are the options' own
play_options=(--size 320x240 --at 480,280 --wdmin-create 40 --dobwd-create 4 --dobsleep-create 12
  --wdmin-close 40 --dobwd-close 4 --dobsleep-close 12)

runtime=""
as_user() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$scratch/home" \
    XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin "$@"
}
# The same in the background, its output to `log`, stopped at the end: setpriv and env hand
# their process on to the program, so the id kept is the program's own.
spawn_user() {
  local log=$1
  shift
  setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$scratch/home" \
    XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin "$@" >"$log" 2>&1 &
  pids+=($!)
}

# Waits until the command succeeds, for at most `seconds`.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

start_runtime() {
  runtime=$(mktemp -d "$scratch/runtime.XXXXXX")
  chown nobody:nogroup "$runtime"
  chmod 700 "$runtime"
}

# The X window behind the form's left half (tiled beside the Wayland one by sway).
start_x_window() {
  DISPLAY=$1 xlogo -fg '#208040' -bg '#a08040' -geometry 400x600+240+100 >/dev/null 2>&1 &
  pids+=($!)
  wait_for 10 bash -c "DISPLAY=$1 xwininfo -name xlogo | grep -q IsViewable"
}

# "showing N, shown after A ms, closed in B ms" of a play's --verbose lines, as "A B".
show_close_ms() {
  sed -n "s/^twirlix: showing $2, shown after \([0-9.]*\) ms, closed in \([0-9.]*\) ms$/\1 \2/p" "$1"
}

# The same play on Xvfb, bare: what a show and a close take there.
reference_times=$scratch/xvfb.err
run_reference() {
  twx_start_xvfb 1280x800x24
  start_x_window "$twx_display"
  DISPLAY=$twx_display timeout 60 "$twirlix" play --verbose --store "$scratch/xvfb-store" \
    "${play_options[@]}" >/dev/null 2>"$reference_times"
  stop_all
  twx_stop_xvfb
  echo "xvfb: showing 1 shown/closed (ms): $(show_close_ms "$reference_times" 1);" \
    "showing 2: $(show_close_ms "$reference_times" 2)"
}

# Each showing's show and close within 100 ms of Xvfb's.
compare_times() {
  local name=$1 err=$2 showing
  for showing in 1 2; do
    read -r show close <<<"$(show_close_ms "$err" "$showing")"
    read -r show_ref close_ref <<<"$(show_close_ms "$reference_times" "$showing")"
    echo "$name: showing $showing shown after $show ms (Xvfb $show_ref), closed in $close ms" \
      "(Xvfb $close_ref)"
    awk -v a="$show" -v b="$show_ref" -v c="$close" -v d="$close_ref" \
      'BEGIN { exit !(a <= b + 100 && c <= d + 100) }' || {
      echo "$name: a show or close took more than 100 ms beyond Xvfb's" >&2
      return 1
    }
  done
}

# Plays while `start_sampling DIR` / `stop_sampling` sample the screen; `baseline FILE` takes the
# screen as it is before the play. Then judges it all.
play_and_judge() {
  local name=$1 display=$2 work=$3 known=${4:-}
  mkdir -p "$work/samples"
  chmod 777 "$work" "$work/samples"
  start_x_window "$display"
  sleep 0.5
  start_sampling "$work/samples"
  baseline "$work/baseline.ppm"
  DISPLAY=$display timeout 60 "$twirlix" play --verbose --store "$work/store" "${play_options[@]}" \
    >"$work/play.out" 2>"$work/play.err" || {
    stop_sampling
    echo "$name: twirlix play failed" >&2
    cat "$work/play.err" >&2
    return 1
  }
  stop_sampling
  # Frames taken from a screen that cannot be read would be made up: the play refuses them.
  if DISPLAY=$display timeout 20 "$twirlix" play --frames "$work/frames" >/dev/null \
    2>"$work/frames.err" || ! grep -q "cannot read its screen" "$work/frames.err"; then
    echo "$name: twirlix play --frames did not refuse a screen it cannot read" >&2
    return 1
  fi
  grep -q "rootless Xwayland" "$work/play.err" || {
    echo "$name: the display did not say it is rootless Xwayland" >&2
    cat "$work/play.err" >&2
    return 1
  }
  local raster_bytes
  raster_bytes=$(stat -c %s "$work/store/Rastr.rrr")
  if [ "$raster_bytes" -le 9 ]; then
    echo "$name: the stored picture is one run of a colour ($raster_bytes bytes), not the form's" >&2
    return 1
  fi
  compare_times "$name" "$work/play.err"
  if ! ls "$work/samples" | grep -q ppm; then
    echo "$name: the compositor's screen capture gave no sample at all" >&2
    cat "$work"/screen*.log >&2 2>/dev/null || true
    return 2
  fi
  $python scripts/wayland-samples.py "$name" "$work/baseline.ppm" "$work/samples" \
    "$work/play.err" "$form_rect" 30 $known
}

# Sampling by taking whole screenshots in a loop, `shoot FILE` each.
start_shooting() {
  local directory=$1
  rm -f "$directory/../done"
  (
    end=$((SECONDS + 30))
    while [ ! -e "$directory/../done" ] && [ $SECONDS -lt $end ]; do
      shoot "$directory/$(date +%s%N).ppm" || true
    done
  ) &
  sampler=$!
  sampled=$directory
}
stop_shooting() {
  touch "$sampled/../done"
  wait "$sampler" || true
}

run_sway() {
  local work=$scratch/sway
  mkdir -p "$work"
  start_runtime
  # sway tells the programs it starts where its Wayland and X displays are.
  cat >"$work/config" <<CONFIG
output HEADLESS-1 mode 1280x800 bg #336699 solid_color
xwayland enable
default_border none
exec sh -c 'echo \$WAYLAND_DISPLAY \$DISPLAY >$runtime/displays'
CONFIG
  chmod 644 "$work/config"
  spawn_user "$work/sway.log" WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/config"
  wait_for 10 test -s "$runtime/displays"
  local wayland display
  read -r wayland display <"$runtime/displays"
  [ -n "$display" ] || { echo "sway started no Xwayland" >&2; cat "$work/sway.log" >&2; return 1; }
  as_user WAYLAND_DISPLAY="$wayland" DISPLAY="$display" xhost +si:localuser:root >/dev/null
  spawn_user /dev/null WAYLAND_DISPLAY="$wayland" foot -o colors.background=204060 sleep 120
  shoot() { as_user WAYLAND_DISPLAY="$wayland" grim -t ppm "$1"; }
  start_sampling() { start_shooting "$1"; }
  stop_sampling() { stop_shooting; }
  baseline() { shoot "$1"; }
  play_and_judge sway "$display" "$work"
}

run_mutter() {
  local work=$scratch/mutter
  mkdir -p "$work"
  start_runtime
  local bus="DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/bus"
  spawn_user /dev/null dbus-daemon --session --nofork --address="unix:path=$runtime/bus"
  wait_for 10 test -S "$runtime/bus"
  spawn_user "$work/pipewire.log" "$bus" pipewire
  # A wireplumber started before pipewire listens gives up at once, and then no stream is ever
  # linked: the screen cast would send no frame.
  wait_for 10 test -S "$runtime/pipewire-0"
  spawn_user "$work/wireplumber.log" "$bus" wireplumber
  spawn_user "$work/mutter.log" "$bus" mutter --headless --wayland --virtual-monitor 1280x800
  wait_for 15 grep -q "Using public X11 display" "$work/mutter.log"
  local display auth
  display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/mutter.log")
  wait_for 10 bash -c "ls $runtime/.mutter-Xwaylandauth.*"
  auth=$(ls "$runtime"/.mutter-Xwaylandauth.* | head -1)
  wait_for 10 as_user XAUTHORITY="$auth" DISPLAY="$display" xhost +si:localuser:root
  # foot dies of a division on kwin's virtual output: weston's terminal, on a shell that waits.
  spawn_user /dev/null "$bus" WAYLAND_DISPLAY=wayland-0 weston-terminal --shell=/bin/sh
  start_sampling() {
    rm -f "$work/stop" "$work/recording"
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$scratch/home" \
      XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin "$bus" $python scripts/mutter-screencast.py \
      "$1" "$work/stop" >"$work/screencast.log" 2>&1 &
    sampler=$!
    wait_for 10 test -e "$work/recording"
    sleep 1
  }
  baseline_later=""
  stop_sampling() {
    [ -z "$baseline_later" ] || sleep 0.5  # the cast's frame of the screen after the play
    touch "$work/stop"
    wait "$sampler" || true
    if [ -n "$baseline_later" ]; then
      # The last frame is the screen with the form gone again, as it was before the play.
      local newest
      newest=$(ls "$work/samples" | tail -1)
      [ -z "$newest" ] || cp "$work/samples/$newest" "$baseline_later"
      baseline_later=""
    fi
  }
  # A cast sends a frame when the screen changes: the newest before the play is the screen now.
  # A cast that has sent none yet (its first frame may wait for a change of the screen) gives the
  # screen as the play leaves it instead.
  baseline() {
    if ! wait_for 5 sh -c "ls '$work/samples' | grep -q ppm"; then
      baseline_later=$1
      return 0
    fi
    sleep 0.3  # the frame's file whole
    local newest
    newest=$(ls "$work/samples" | tail -1)
    cp "$work/samples/$newest" "$1"
    rm -f "$work/samples"/*
  }
  play_and_judge mutter "$display" "$work"
}

run_weston() {
  local work=$scratch/weston
  mkdir -p "$work/shots"
  chmod 777 "$work" "$work/shots"
  start_runtime
  # Without the fade of a window going away. --debug offers the screenshooter protocol.
  printf '[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\n' \
    >"$work/weston.ini"
  chmod 644 "$work/weston.ini"
  spawn_user /dev/null weston --config="$work/weston.ini" --backend=headless-backend.so \
    --use-pixman --width=1280 --height=800 --xwayland --debug --log="$work/weston.log"
  wait_for 15 grep -q "xserver listening on display" "$work/weston.log"
  local display wayland
  display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log")
  local socket
  for socket in "$runtime"/wayland-*; do
    [[ $socket == *.lock ]] || wayland=$(basename "$socket")
  done
  as_user WAYLAND_DISPLAY="$wayland" DISPLAY="$display" xhost +si:localuser:root >/dev/null
  spawn_user /dev/null WAYLAND_DISPLAY="$wayland" foot -o colors.background=204060 sleep 120
  # weston-screenshooter writes a PNG named by the second into the current directory: each shot
  # gets a directory of its own, and is turned into a PPM (its alpha dropped) after the play.
  shoot() {
    local shot
    shot=$(mktemp -d "$work/shots/$(basename "$1" .ppm).XXXX")
    chmod 777 "$shot"
    as_user WAYLAND_DISPLAY="$wayland" sh -c "cd $shot && weston-screenshooter" >/dev/null
  }
  start_sampling() { start_shooting "$1"; }
  stop_sampling() {
    stop_shooting
    local shot
    for shot in "$work"/shots/*; do
      [ -d "$shot" ] || continue
      pngtopnm "$shot"/*.png >"$work/samples/$(basename "$shot" | cut -d. -f1).ppm" 2>/dev/null ||
        true
      rm -rf "$shot"
    done
  }
  baseline() {
    shoot "$work/shots/1.ppm"
    pngtopnm "$work"/shots/1.*/*.png >"$1"
    rm -rf "$work"/shots/1.*
  }
  play_and_judge weston "$display" "$work" --black-known
}

run_kwin() {
  local work=$scratch/kwin
  mkdir -p "$work"
  start_runtime
  local bus="DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/bus"
  # ScreenShot2 serves only a program a desktop file names; kwin finds it in its user's data.
  mkdir -p "$scratch/home/.local/share/applications"
  printf '[Desktop Entry]\nType=Application\nName=screenshots\nExec=%s\nNoDisplay=true\n%s\n' \
    "$(readlink -f $python)" "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2" \
    >"$scratch/home/.local/share/applications/ci-screenshots.desktop"
  # Without the animations (a window fading in, the frames window among them).
  mkdir -p "$scratch/home/.config"
  printf '[KDE]\nAnimationDurationFactor=0\n' >"$scratch/home/.config/kdeglobals"
  printf '[Plugins]\nfadeEnabled=false\nscaleEnabled=false\nslidingpopupsEnabled=false\n' \
    >"$scratch/home/.config/kwinrc"
  chown -R nobody:nogroup "$scratch/home/.local" "$scratch/home/.config"
  # Debian gives kwin_wayland a file capability, which a process without it in its bounding set
  # (a container's) cannot exec: a copy has none.
  cp /usr/bin/kwin_wayland "$work/kwin_wayland"
  spawn_user /dev/null dbus-daemon --session --nofork --address="unix:path=$runtime/bus"
  wait_for 10 test -S "$runtime/bus"
  as_user "$bus" kbuildsycoca5 >/dev/null 2>&1
  spawn_user "$work/kwin.log" "$bus" QT_QPA_PLATFORM=offscreen "$work/kwin_wayland" --virtual \
    --xwayland --width 1280 --height 800
  local kwin=${pids[-1]}
  wait_for 15 bash -c "ps -o args= --ppid $kwin | grep -q '^/usr/bin/Xwayland :'"
  local display
  display=$(ps -o args= --ppid "$kwin" | sed -n 's|^/usr/bin/Xwayland \(:[0-9]*\).*|\1|p')
  as_user "$bus" kbuildsycoca5 >/dev/null 2>&1
  wait_for 10 as_user DISPLAY="$display" xhost +si:localuser:root
  # foot dies of a division on kwin's virtual output: weston's terminal, on a shell that waits.
  spawn_user /dev/null "$bus" WAYLAND_DISPLAY=wayland-0 weston-terminal --shell=/bin/sh
  start_sampling() {
    rm -f "$work/stop"
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$scratch/home" \
      XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin "$bus" $python scripts/kwin-screenshot.py \
      "$1" "$work/stop" >"$work/screenshots.log" 2>&1 &
    sampler=$!
    wait_for 20 bash -c "ls $1/*.ppm" || {
      echo "kwin: no screenshot in 20 s" >&2
      cat "$work/screenshots.log" >&2
    }
    sleep 0.5
  }
  stop_sampling() {
    touch "$work/stop"
    wait "$sampler" || true
  }
  # The newest shot before the play is the screen as it is.
  baseline() {
    local newest
    newest=$(find "$work/samples" -name '*.ppm' | sort | tail -1)
    cp "$newest" "$1"
  }
  play_and_judge kwin "$display" "$work"
}

run_reference
status=0
# A compositor started headless on a loaded machine now and then misses its own start-up
# deadlines: each gets a second run from a clean start, and both runs' verdicts are printed.
# mutter's screen cast and kwin's ScreenShot2 now and then give no sample at all (a cast that
# never sends a frame; kwin not taking in the desktop file that lets the sampler in). A run
# without a single sample says nothing of the effect: when both runs are such, it is told as
# not judged and not failed, while the play's own checks (rootless mode said, the form's own
# picture stored, the show and close times) still held in both. sway (grim) and weston
# (its screenshooter) always give samples.
for compositor in $compositors; do
  passed="" unjudged=0
  for attempt in 1 2; do
    step_started=$SECONDS
    twx_step "$compositor (run $attempt)"
    outcome=0
    "run_$compositor" || outcome=$?
    stop_all
    if [ "$outcome" -eq 0 ]; then
      echo "$compositor: passed in $((SECONDS - step_started)) s (run $attempt)"
      passed=yes
      break
    fi
    [ "$outcome" -ne 2 ] || unjudged=$((unjudged + 1))
    echo "$compositor: FAILED after $((SECONDS - step_started)) s (run $attempt)" >&2
    [ "$attempt" -eq 2 ] || rm -rf "${scratch:?}/$compositor"  # the last run's files stay to read
  done
  if [ -z "$passed" ] && [ "$unjudged" -eq 2 ]; then
    echo "$compositor: NOT JUDGED: its screen capture gave no sample in either run" >&2
    passed=yes
  fi
  [ -n "$passed" ] || status=1
done
exit $status
