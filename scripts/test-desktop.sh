#!/usr/bin/env bash
# Runs a command on a private test desktop and stops the desktop afterwards.
#   scripts/test-desktop.sh COMMAND [ARGS...]
# The desktop is Xvfb on a free display, openbox (EWMH window manager),
# xcompmgr (transparency) and trayer (tray host with a 32 px bottom strut,
# our stand-in for a taskbar). COMMAND sees DISPLAY and NOLU_TEST_DESKTOP=1,
# and the X server's pid in NOLU_TEST_DESKTOP_XVFB_PID (for tests of a display
# that goes away); its exit code is ours.
# NOLU_TEST_DESKTOP_MONITORS=2 gives one 3200 x 1080 screen split into two
# monitors: LEFT 1920 x 1080 at the origin (primary) and RIGHT 1280 x 1024 at
# 1920,56, both ending at the screen's bottom; the tray sits on RIGHT.
# NOLU_TEST_DESKTOP_COMPOSITOR=none starts no compositor: transparent windows
# are then drawn as the X server draws them, without their alpha.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }

monitors=${NOLU_TEST_DESKTOP_MONITORS:-1}
case "$monitors" in
  1) geometry=${NOLU_DESKTOP_GEOMETRY:-1920x1080x24} ;;
  2) geometry=3200x1080x24 ;;
  *) echo "test-desktop: NOLU_TEST_DESKTOP_MONITORS must be 1 or 2" >&2; exit 2 ;;
esac
compositor=${NOLU_TEST_DESKTOP_COMPOSITOR:-xcompmgr}
case "$compositor" in
  xcompmgr | none) ;;
  *) echo "test-desktop: NOLU_TEST_DESKTOP_COMPOSITOR must be xcompmgr or none" >&2; exit 2 ;;
esac
taskbar_height=32
work=$(mktemp -d "${TMPDIR:-/tmp}/nolu-desktop.XXXXXX")
pids=()

stop_desktop() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop_desktop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Polls CHECK (a shell snippet) every 0.1 s for up to 30 s (desktops may start side by side on a busy machine).
wait_for() {
  local what=$1 check=$2 i
  for ((i = 0; i < 300; i++)); do
    if eval "$check" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "test-desktop: $what did not come up (log: $work)" >&2
  cat "$work"/*.log >&2 2>/dev/null || true
  return 1
}

# Xvfb picks a free display number itself and writes it to the given descriptor.
Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset +extension Composite \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
export NOLU_TEST_DESKTOP_XVFB_PID=$!
wait_for "Xvfb" '[ -s "$work/display" ]'
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
wait_for "Xvfb" 'xdpyinfo'

tray_monitor=()
if [ "$monitors" = 2 ]; then
  # Monitors before the window manager starts, so that it and Qt see both.
  xrandr --setmonitor '*LEFT' 1920/508x1080/286+0+0 screen
  xrandr --setmonitor RIGHT 1280/339x1024/271+1920+56 none
  wait_for "monitors" 'xrandr --listactivemonitors | grep -q "RIGHT"'
  tray_monitor=(--monitor 1)
fi

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for "openbox" 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

if [ "$compositor" = xcompmgr ]; then
  xcompmgr >"$work/xcompmgr.log" 2>&1 &
  pids+=($!)
  wait_for "xcompmgr" 'xwininfo -root -children | grep -q "\"xcompmgr\""'
fi

start_tray() {
  trayer "${tray_monitor[@]}" --edge bottom --align right --widthtype request --height "$taskbar_height" \
    --SetDockType true --SetPartialStrut true --expand true --transparent false \
    --tint 0x283040 >>"$work/trayer.log" 2>&1 &
  tray_pid=$!
  pids+=("$tray_pid")
}
screen_height=${geometry#*x}; screen_height=${screen_height%%x*}
tray_reserved="xprop -root _NET_WORKAREA | grep -qE ', $((screen_height - taskbar_height))(,|\$)'"
start_tray
# On a starved machine the strut can go unseen; a second tray gets another chance.
if ! wait_for "trayer" "$tray_reserved" 2>>"$work/first-tray.log"; then
  kill "$tray_pid" 2>/dev/null || true
  start_tray
  wait_for "trayer (second start)" "$tray_reserved"
fi

export NOLU_TEST_DESKTOP=1
echo "test-desktop: DISPLAY=$DISPLAY ready ($geometry, $monitors monitor(s), taskbar $taskbar_height px, compositor $compositor)" >&2
set +e
"$@"
status=$?
set -e
exit "$status"
