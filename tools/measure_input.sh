#!/usr/bin/env bash
# Measures the companion's input path on the test desktop and prints:
#  (a) latency from an injected key press (XTest) to its "key-press" event in
#      the pet page: median and 99th percentile over 1000 keys at 50 per second;
#  (b) CPU of the whole process tree (program and web engine processes) while
#      idle and during a burst of 200 keys per second for 10 s, and whether
#      every key of the burst arrived (press and release).
#   tools/measure_input.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
#
# Method for (a): the injector notes CLOCK_REALTIME just before it sends each
# press; the page notes performance.timeOrigin + performance.now() when the
# event reaches its listener. Both are the machine's wall clock (the page's
# clock is monotonic from its load, so a clock step during the run would show
# as an offset); the i-th arrival is matched with the i-th press.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-${NOLU_BUILD_DIR:-$root/build}}/bin/NoluMoxle
. "$root/tools/measure_lib.sh"
need_built "$bin"
on_test_desktop "$@"

begin_measured
g++ -O2 -o "$work/key_injector" "$root/tools/key_injector.cpp" -lX11 -lXtst

start_measured "$work/home"
js() { page_js =app://localhost/index.html "$1"; }
sleep 5  # let every page load and the program settle

js 'window.arrivals = []; window.releases = 0;
  Promise.all([__NOLU_IPC__.listen("key-press", () => arrivals.push(performance.timeOrigin + performance.now())),
               __NOLU_IPC__.listen("key-release", () => releases++)]).then(() => true)' >/dev/null

# (a) latency
"$work/key_injector" 1000 20000 >"$work/sent.txt"
sleep 1
js 'arrivals' >"$work/arrivals.json"
node -e '
  const fs = require("fs")
  const [sentFile, arrivalsFile] = process.argv.slice(1)
  const sent = fs.readFileSync(sentFile, "utf8").trim().split("\n").map(Number)
  const arrived = JSON.parse(fs.readFileSync(arrivalsFile, "utf8"))
  if (arrived.length !== sent.length) { console.log(`latency: ${arrived.length} of ${sent.length} presses arrived`); process.exit(1) }
  const ms = sent.map((t, i) => arrived[i] - t).sort((a, b) => a - b)
  const at = (q) => ms[Math.min(ms.length - 1, Math.ceil(q * ms.length) - 1)]
  console.log(`(a) key press to page, ${ms.length} keys at 50/s: median ${at(0.5).toFixed(2)} ms, ` +
    `p99 ${at(0.99).toFixed(2)} ms, min ${ms[0].toFixed(2)} ms, max ${ms[ms.length - 1].toFixed(2)} ms`)
' "$work/sent.txt" "$work/arrivals.json"

# (b) CPU of the process tree
hz=$(getconf CLK_TCK)
cpu_over() { # cpu_over SECONDS COMMAND...: the tree's CPU (% of one core) while COMMAND runs, at least SECONDS
  local seconds=$1 before after start end
  shift
  before=$(tree_ticks "$pid") start=$(date +%s%N)
  "$@" >/dev/null
  while (( ($(date +%s%N) - start) / 1000000000 < seconds )); do sleep 0.1; done
  after=$(tree_ticks "$pid") end=$(date +%s%N)
  awk -v t=$((after - before)) -v hz="$hz" -v ns=$((end - start)) 'BEGIN { printf "%.1f", 100 * t / hz / (ns / 1e9) }'
}
idle=$(cpu_over 10 true)
js 'arrivals = []; releases = 0; true' >/dev/null
burst=$(cpu_over 10 "$work/key_injector" 2000 5000)
sleep 1
got=$(js '[arrivals.length, releases]')
echo "(b) CPU of the program tree ($(tree_pids "$pid" | wc -l) processes): idle ${idle}%, 200 keys/s for 10 s ${burst}% (of one core)"
echo "    burst delivered [presses, releases] = $got of [2000, 2000]"
