#!/usr/bin/env bash
# Two builds' companions take the same bursts of keys side by side on one test
# desktop: both receive every key the injector types (2000 at 200/s into a
# window of its own), so a machine whose speed drifts from minute to minute
# (another guest on the host) slows both alike and their ratio stays readable
# where one-after-the-other figures (tools/measure_input.sh) do not. Prints for
# every burst each tree's CPU (% of one core) with the pet page's script and
# busy time, and the ratio B/A. The program started second draws over the
# first, which costs it a little more; the pair is started twice, in both
# orders, and the two orders' median ratios are averaged (geometric mean), so
# that cost cancels.
#   tools/measure_input_pair.sh BUILD_A BUILD_B   (runs on the test desktop when no display is set)
#   ROUNDS (5) bursts per order; PAIR_FLAGS_B="--flag ..." starts B's companion
#   with more web engine flags (BUILD_B may then be BUILD_A: a flag's cost).
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
[ $# -eq 2 ] || { echo "usage: $0 BUILD_A BUILD_B" >&2; exit 2; }
need_built "$1/bin/NoluMoxle" "$2/bin/NoluMoxle"
on_test_desktop "$@"
builds=("$1" "$2")
rounds=${ROUNDS:-5}

begin_measured
g++ -O2 -o "$work/key_injector" "$root/tools/key_injector.cpp" -lX11 -lXtst
start_standin "$work"
export QTWEBENGINE_CHROMIUM_FLAGS="--host-resolver-rules=\"$standin_rule\""
pids=() ports=()
stop_pair() { local p; for p in "${pids[@]}"; do pid=$p stop_measured; done; pids=() ports=(); }
trap 'stop_pair; end_measured' EXIT

# start_one WHICH (0 for A, 1 for B): that build's companion with a home and
# runtime folder of its own.
start_one() {
  bin=${builds[$1]}/bin/NoluMoxle
  rm -rf "$work/home-$1"
  local flags=$QTWEBENGINE_CHROMIUM_FLAGS
  [ "$1" -eq 0 ] || flags="${PAIR_FLAGS_B:-} $flags"
  measured_name=$1 start_measured "$work/home-$1" QTWEBENGINE_CHROMIUM_FLAGS="$flags"
  pids[$1]=$pid ports[$1]=$port
}

# bursts ORDER_NAME: ROUNDS bursts taken by both; appends each B/A to $work/ratios-ORDER_NAME.
bursts() {
  local r which measuring
  for r in $(seq 1 "$rounds"); do
    measuring=()
    for which in 0 1; do
      node --experimental-websocket "$root/tools/input_burst.mjs" "${ports[$which]}" "${pids[$which]}" app://localhost/index.html \
        -- sleep 11 >"$work/burst-$which.json" &
      measuring+=($!)
    done
    sleep 0.5
    "$work/key_injector" --own-window 2000 5000 >/dev/null
    wait "${measuring[@]}"
    node -e '
      const fs = require("fs")
      const [dir, order, round] = process.argv.slice(1)
      const [a, b] = [0, 1].map((w) => JSON.parse(fs.readFileSync(`${dir}/burst-${w}.json`, "utf8")))
      const page = (x) => x.pages["#/"] ?? { scriptMs: 0, busyMs: 0 }
      const ratio = b.cpu.total / a.cpu.total
      fs.appendFileSync(`${dir}/ratios-${order}`, `${ratio}\n`)
      const f = (x, name) => `${name} ${x.cpu.total.toFixed(1)} % (script ${page(x).scriptMs} ms, busy ${page(x).busyMs} ms)`
      console.log(`  burst ${round}: ${f(a, "A")}, ${f(b, "B")}, B/A ${ratio.toFixed(3)}`)
    ' "$work" "$2" "$r"
    sleep 1
  done
}

echo "A: ${builds[0]}, B: ${builds[1]}${PAIR_FLAGS_B:+ with $PAIR_FLAGS_B}; $rounds bursts of 2000 keys at 200/s per order, on $(nproc) cores"
echo "A started first (B drawn over A)"
start_one 0 && start_one 1 && sleep 5
bursts a-first a-first
stop_pair
echo "B started first (A drawn over B)"
start_one 1 && start_one 0 && sleep 5
bursts b-first b-first
a_first=$(median <"$work/ratios-a-first")
b_first=$(median <"$work/ratios-b-first")
awk -v x="$a_first" -v y="$b_first" 'BEGIN {
  printf "median B/A: %.3f with A started first, %.3f with B started first; both orders: %.3f\n", x, y, sqrt(x * y) }'
