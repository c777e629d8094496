#!/usr/bin/env bash
# Measures the hotkeys and the gamepad input of the companion on the test
# desktop and prints:
#  (a) CPU time of the thread "gamepad-input" over 60 s without a pad and
#      with one virtual pad plugged in (and at rest), and their ratio;
#  (b) latency from an injected F7 (XTest) to its "app-shortcut" in the pet
#      page, median and 99th percentile over 200 presses, beside the same
#      presses' "key-press" events (the input hook's path) as the baseline;
#  (c) latency from a pad press written to the virtual pad's file to its
#      "gamepad-button-press" in the page, median and p99 over 200 presses.
#   tools/measure_hotkeys_gamepad.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
#
# Times are the machine's wall clock on both sides (performance.timeOrigin +
# performance.now() in the page and in the writer; CLOCK_REALTIME in the key
# injector); the i-th arrival is matched with the i-th press. A pad press
# waits for the next poll cycle (every 8 ms while a pad is present), so (c)
# includes up to 8 ms of polling by design.
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "$@"

begin_measured
stop_program() { [ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }; pid=; }
g++ -O2 -o "$work/key_injector" "$root/tools/key_injector.cpp" -lX11 -lXtst

js() { page_js =app://localhost/index.html "$1"; }
# start [ENV=VALUE...]: starts the companion with a fresh home and waits for the pet page.
start() {
  rm -rf "$work/home"
  start_measured "$work/home" "$@"
  sleep 5  # let every page load and the program settle
}
gamepad_ticks() { # user + system clock ticks of the thread gamepad-input
  local task
  for task in /proc/"$pid"/task/*; do
    if [ "$(cat "$task/comm" 2>/dev/null)" = gamepad-input ]; then
      sed 's/^.*) //' "$task/stat" | awk '{ print $12 + $13 }'
      return
    fi
  done
  echo "no thread gamepad-input" >&2
  exit 1
}
hz=$(getconf CLK_TCK)
gamepad_cpu_ms() { # CPU of the gamepad thread over 60 s, in ms
  local before after
  before=$(gamepad_ticks)
  sleep 60
  after=$(gamepad_ticks)
  echo $(((after - before) * 1000 / hz))
}
# stats SENT_FILE ARRIVALS_FILE LABEL: median and p99 of the matched differences.
stats() {
  node -e '
    const fs = require("fs")
    const [sentFile, arrivalsFile, label] = process.argv.slice(1)
    const sent = fs.readFileSync(sentFile, "utf8").trim().split("\n").map(Number)
    const arrived = JSON.parse(fs.readFileSync(arrivalsFile, "utf8"))
    if (arrived.length !== sent.length) { console.log(`${label}: ${arrived.length} of ${sent.length} arrived`); process.exit(1) }
    const ms = sent.map((t, i) => arrived[i] - t).sort((a, b) => a - b)
    const at = (q) => ms[Math.min(ms.length - 1, Math.ceil(q * ms.length) - 1)]
    console.log(`${label}: median ${at(0.5).toFixed(2)} ms, p99 ${at(0.99).toFixed(2)} ms (n=${ms.length})`)
  ' "$1" "$2" "$3"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"

# (a) without a pad, and (b) the hotkey latency in the same run.
start
no_pad=$(gamepad_cpu_ms)
js 'window.hotkeys = []; window.presses = [];
  Promise.all([__NOLU_IPC__.listen("app-shortcut", () => hotkeys.push(performance.timeOrigin + performance.now())),
               __NOLU_IPC__.listen("key-press", (e) => { if (e.payload === "F7") presses.push(performance.timeOrigin + performance.now()) })])
    .then(() => true)' >/dev/null
"$work/key_injector" 200 50000 F7 >"$work/sent_keys.txt"
sleep 1
js 'hotkeys' >"$work/hotkeys.json"
js 'presses' >"$work/presses.json"
stop_program

# (a) with one virtual pad at rest, and (c) the pad latency.
: >"$work/pad"
start NOLU_TEST_VIRTUAL_GAMEPAD="$work/pad"
one_pad=$(gamepad_cpu_ms)
js 'window.pad = []; __NOLU_IPC__.listen("gamepad-button-press", () => pad.push(performance.timeOrigin + performance.now())).then(() => true)' >/dev/null
node -e '
  const fs = require("fs")
  const [file, out] = process.argv.slice(1)
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))
  ;(async () => {
    const sent = []
    for (let i = 0; i < 200; i++) {
      sent.push(performance.timeOrigin + performance.now())
      fs.appendFileSync(file, "button a 1\n")
      await sleep(30)
      fs.appendFileSync(file, "button a 0\n")
      await sleep(30)
    }
    fs.writeFileSync(out, sent.join("\n") + "\n")
  })()
' "$work/pad" "$work/sent_pad.txt"
sleep 1
js 'pad' >"$work/pad.json"
stop_program

echo "(a) CPU of thread gamepad-input over 60 s: no pad ${no_pad} ms, one virtual pad ${one_pad} ms" \
  "(ratio $(awk -v a="$one_pad" -v b="$no_pad" 'BEGIN { printf (b > 0 ? "%.1f" : "n/a"), (b > 0 ? a / b : 0) }'))"
stats "$work/sent_keys.txt" "$work/hotkeys.json" "(b) F7 to app-shortcut, 200 presses at 20/s"
stats "$work/sent_keys.txt" "$work/presses.json" "    baseline: the same presses to key-press"
stats "$work/sent_pad.txt" "$work/pad.json" "(c) pad press to gamepad-button-press, 200 presses"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
