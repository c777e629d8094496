#!/usr/bin/env bash
# Measures what the windows' cut costs while no compositor runs, against the
# composited desktop in the same program start on the test desktop: first
# with the desktop's compositor, then with it stopped, where every
# transparent window is cut to what it draws and the pet window's shape
# follows its drawing, then with a compositor again (the baseline is the mean
# of the two composited phases). In each, SECONDS (default 30) idle (the pet
# blinks) and SECONDS typing (10 keys a second, to which the pet reacts):
#   the program's CPU (its process tree, % of one core), the X server's CPU,
#   the program's X requests (XRecord) and the pet window's shape changes;
# then the ratios of the phase without a compositor to the one with it.
#   tools/measure_uncomposited.sh [BUILD_DIR] [SECONDS]   (starts the test desktop when no display is set)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "$@"
seconds=${2:-30}
# The test desktop started the X server and the compositor beside this script.
xserver=$(pgrep -x Xvfb -P "$PPID" | head -n 1 || true)
compositor=$(pgrep -x xcompmgr -P "$PPID" | head -n 1 || true)
[ -n "$xserver" ] && [ -n "$compositor" ] ||
  { echo "run this on a test desktop of its own, with its compositor (no DISPLAY set)" >&2; exit 1; }

work=$(mktemp -d)
pid= standin_pid= own_compositor=
trap '[ -z "$own_compositor" ] || kill "$own_compositor" 2>/dev/null; end_measured' EXIT
g++ -O2 -o "$work/x_request_counter" "$root/tools/x_request_counter.cpp" -lX11 -lXtst
g++ -O2 -o "$work/shape_change_counter" "$root/tools/shape_change_counter.cpp" -lX11 -lXext
g++ -O2 -o "$work/input_soak" "$root/tools/input_soak.cpp" -lX11 -lXtst

port=$(free_tcp_port)
mkdir -m 700 "$work/runtime" "$work/home"
HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME= XDG_DATA_HOME= APPDATA= LOCALAPPDATA= USERPROFILE= \
  NOLU_REMOTE_DEBUGGING_PORT=$port "$bin" >"$work/program.log" 2>&1 &
pid=$!
js() { node --experimental-websocket "$root/tests/e2e/cdp.mjs" "$port" "$1" "$2"; }
main==app://localhost/index.html
for _ in $(seq 1 150); do
  [ "$(js "$main" 'document.querySelector(".pet-dock")?.style.display !== "none" && !!document.querySelector(".plim-stack__face")' 2>/dev/null)" = true ] && break
  sleep 0.2
done
js '#/about' 'document.querySelector(".about-confirm").click(); true' >/dev/null
pet=$(xdotool search --onlyvisible --name '^Nolu Moxle$' | head -n 1)
[ -n "$pet" ] || { echo "no pet window" >&2; exit 1; }
xdotool mousemove 5 5
sleep 10 # every page loaded, the program settled

# phase NAME KEYS_PER_SECOND: one measurement; prints "cpu xcpu requests shapes".
phase() {
  local before after hz cpu
  "$work/x_request_counter" "$pet" "$seconds" >"$work/requests-$1" &
  local recorder=$!
  "$work/shape_change_counter" "$pet" "$seconds" >"$work/shapes-$1" &
  local shapes=$!
  [ "$2" = 0 ] || "$work/input_soak" "$seconds" "$2" 0 >/dev/null &
  before=$(ticks "$xserver")
  cpu=$(tree_idle_cpu "$pid" "$seconds" "$work/tree-$1")
  after=$(ticks "$xserver")
  wait "$recorder" "$shapes"
  wait
  hz=$(getconf CLK_TCK)
  echo "$cpu $(awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }') $(cat "$work/requests-$1") $(cat "$work/shapes-$1")"
}
report() { # report WHAT "cpu xcpu requests shapes"
  read -r cpu xcpu requests shapes <<<"$2"
  echo "$1: program $cpu % of a core, X server $xcpu %, X requests of the program $requests, pet shape changes $shapes (${seconds} s)"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else printf "n/a (baseline 0)" }'; }
mean() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + b) / 2 }'; }
compare_phases() { # compare_phases WHAT WITH WITHOUT WITH_AGAIN
  local c1 x1 r1 s1 c2 x2 r2 s2 c3 x3 r3 s3
  read -r c1 x1 r1 s1 <<<"$2"
  read -r c2 x2 r2 s2 <<<"$3"
  read -r c3 x3 r3 s3 <<<"$4"
  c1=$(mean "$c1" "$c3") x1=$(mean "$x1" "$x3") r1=$(mean "$r1" "$r3")
  echo "$1 without / with a compositor: program $(ratio "$c2" "$c1"), program + X server" \
    "$(ratio "$(awk -v a="$c2" -v b="$x2" 'BEGIN { print a + b }')" "$(awk -v a="$c1" -v b="$x1" 'BEGIN { print a + b }')")," \
    "X requests $(ratio "$r2" "$r1")"
}

# wait_cut yes|no: waits until the pet window is cut (or whole again), then lets it settle.
wait_cut() {
  local shaped
  for _ in $(seq 1 50); do
    shaped=no
    xwininfo -id "$pet" -shape | grep -q 'Window shape extents' && shaped=yes
    [ "$shaped" = "$1" ] && break
    sleep 0.1
  done
  [ "$shaped" = "$1" ] || { echo "the pet window's shape did not follow the compositor" >&2; exit 1; }
  sleep 5
}

idle_with=$(phase idle-composited 0)
typing_with=$(phase typing-composited 10)
kill "$compositor"
wait_cut yes
idle_without=$(phase idle-uncomposited 0)
typing_without=$(phase typing-uncomposited 10)
xcompmgr >"$work/xcompmgr.log" 2>&1 &
own_compositor=$!
wait_cut no
idle_again=$(phase idle-composited-again 0)
typing_again=$(phase typing-composited-again 10)

report "idle, composited" "$idle_with"
report "idle, no compositor" "$idle_without"
report "idle, composited again" "$idle_again"
report "typing, composited" "$typing_with"
report "typing, no compositor" "$typing_without"
report "typing, composited again" "$typing_again"
compare_phases idle "$idle_with" "$idle_without" "$idle_again"
compare_phases typing "$typing_with" "$typing_without" "$typing_again"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
