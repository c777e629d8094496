#!/usr/bin/env bash
# Measures pointer passthrough of the pet window on the test desktop and prints:
#  (a) X requests of the program during a 10 s pointer sweep over the pet
#      window's transparent part (regions unchanged; expected 0), with no
#      regions and with the overlay shown, and one across the pet for contrast;
#  (b) latency from an injected click on the pet (XTest) to its "mouse-button"
#      press in the pet page: median and 99th percentile over 500 clicks at 20/s;
#  (c) wake-ups per second of the program's own threads (context switches)
#      while idle, before the regions are set and with the overlay shown.
# The main-thread cost of one apply is a benchmark: nolu_bench --benchmark_filter=apply.
#   tools/measure_passthrough.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
#
# Method for (b) as in measure_input.sh: the injector notes CLOCK_REALTIME
# just before each press, the page performance.timeOrigin + performance.now()
# when the event reaches its listener; the i-th arrival is the i-th press.
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "$@"

begin_measured
g++ -O2 -o "$work/pointer_injector" "$root/tools/pointer_injector.cpp" -lX11 -lXtst
g++ -O2 -o "$work/x_request_counter" "$root/tools/x_request_counter.cpp" -lX11 -lXtst

start_measured "$work/home"
js() { page_js =app://localhost/index.html "$1"; }
sleep 5  # let every page load and the program settle
# The pet window's place once settled: it is laid out anew after its first paint.
pet=$(xdotool search --onlyvisible --name '^Nolu Moxle$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$pet")"
px=$X py=$Y

wakeups() { # wakeups SECONDS: context switches per second of the program's own threads
  local before after
  sum() { cat /proc/"$pid"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'; }
  before=$(sum)
  sleep "$1"
  after=$(sum)
  echo $(((after - before) / $1))
}
sweep_requests() { # sweep_requests X0 Y0 X1 Y1: the program's X requests during a 10 s sweep
  "$work/x_request_counter" "$pet" 11 >"$work/count" &
  local counter=$!
  sleep 0.5
  "$work/pointer_injector" sweep 10 "$@"
  wait "$counter"
  cat "$work/count"
}

"$work/pointer_injector" sweep 1 5 5 6 6 # park the pointer off the pet window
idle_before=$(wakeups 10)
sweep_before=$(sweep_requests $((px + 10)) $((py + 10)) $((px + 390)) $((py + 100)))

# The pet: a 100 x 100 square at 150,150 of the page, taking clicks through the overlay.
region='{left: 150, top: 150, width: 100, height: 100}'
js "__NOLU_IPC__.invoke('set_main_force_cursor_ignore', {enabled: true})
  .then(() => __NOLU_IPC__.invoke('set_main_hit_region', {payload: {regions: [$region], inputRegions: [$region],
    nativeInput: true, updateNativeInput: true}})).then(() => true)" >/dev/null
"$work/pointer_injector" sweep 1 5 5 6 6
sleep 1
idle_overlay=$(wakeups 10)
sweep_overlay=$(sweep_requests $((px + 10)) $((py + 10)) $((px + 390)) $((py + 100)))
sweep_across=$(sweep_requests $((px + 10)) $((py + 200)) $((px + 390)) $((py + 200)))
# The counter's own check: the overlay's cursor set twice must show requests. (Recording
# while the shape changes made this Xvfb abort, so the check does not move the regions.)
"$work/x_request_counter" "$pet" 3 >"$work/count" &
counter=$!
sleep 0.5
js "__NOLU_IPC__.invoke('set_native_input_cursor', {kind: 'pointer'})
  .then(() => __NOLU_IPC__.invoke('set_native_input_cursor', {kind: 'default'})).then(() => true)" >/dev/null
wait "$counter"
check=$(cat "$work/count")
echo "(a) X requests in a 10 s sweep over the transparent part: $sweep_before with no regions," \
  "$sweep_overlay with the regions set and the overlay shown; across the pet (entering and leaving it" \
  "about 50 times): $sweep_across; counter check, the overlay cursor set twice: $check"
echo "(c) wake-ups per second, idle: $idle_before before the regions, $idle_overlay with the overlay shown"

js 'window.arrivals = []; __NOLU_IPC__.listen("mouse-button", (e) => {
  if (e.payload.action === "press") arrivals.push(performance.timeOrigin + performance.now()) }).then(() => true)' >/dev/null
"$work/pointer_injector" click 500 50000 $((px + 200)) $((py + 200)) >"$work/sent.txt"
sleep 1
js 'arrivals' >"$work/arrivals.json"
node -e '
  const fs = require("fs")
  const [sentFile, arrivalsFile] = process.argv.slice(1)
  const sent = fs.readFileSync(sentFile, "utf8").trim().split("\n").map(Number)
  const arrived = JSON.parse(fs.readFileSync(arrivalsFile, "utf8"))
  if (arrived.length !== sent.length) { console.log(`(b) ${arrived.length} of ${sent.length} clicks arrived`); process.exit(1) }
  const ms = sent.map((t, i) => arrived[i] - t).sort((a, b) => a - b)
  const at = (q) => ms[Math.min(ms.length - 1, Math.ceil(q * ms.length) - 1)]
  console.log(`(b) click on the pet to page, ${ms.length} clicks at 20/s: median ${at(0.5).toFixed(2)} ms, ` +
    `p99 ${at(0.99).toFixed(2)} ms, min ${ms[0].toFixed(2)} ms, max ${ms[ms.length - 1].toFixed(2)} ms`)
' "$work/sent.txt" "$work/arrivals.json"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
