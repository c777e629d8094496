#!/usr/bin/env bash
# Warm start to the pet drawn on the screen: the companion (logged out, its
# home already holding what a first start stores) against the bare seven-view
# program's first paint of its figure (tests/bench/bare_webviews.cpp, "pet").
# Both are timed from their start to the first pixel at least half opaque in
# their shown window, read from the window's own pixels (tools/first_drawn.cpp).
# After one warm-up start of each, they start in turn REPEATS times; medians
# and the ratio are printed last, with the load of the machine.
#   tools/measure_first_paint.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
#   REPEATS (5) shortens a trial run.
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_needs=nolu_bare_webviews measure_begin "$@"
bare=$build/bin/nolu_bare_webviews
repeats=${REPEATS:-5}

begin_measured
g++ -O2 -o "$work/first_drawn" "$root/tools/first_drawn.cpp" -lX11 -lXext
start_standin "$work"
export QTWEBENGINE_CHROMIUM_FLAGS="--host-resolver-rules=\"$standin_rule\""
mkdir -m 700 "$work/home" "$work/bare-home"
xdotool mousemove 5 5 2>/dev/null || true

# timed NAME WINDOW COMMAND...: starts COMMAND, appends "NAME milliseconds" to
# the results once WINDOW drew, then ends the program's whole tree.
timed() {
  local name=$1 window=$2 start drawn pids p
  shift 2
  start=$(date +%s%3N)
  "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  drawn=$("$work/first_drawn" "$window" 60) || { echo "$name: nothing drawn within 60 s: $(tail -n 5 "$work/$name.log")" >&2; exit 1; }
  echo "$name $((drawn - start))" >>"$work/results"
  pids=$(tree_pids "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for p in $pids; do while [ -d "/proc/$p" ]; do sleep 0.05; done; done
  pid=
}
companion() {
  timed "$1" "Nolu Moxle" env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= \
    APPDATA= LOCALAPPDATA= USERPROFILE= "$bin"
}
bare_pet() {
  rm -rf "$work/bare-profile"
  timed "$1" nolu_bare_webviews env HOME="$work/bare-home" "$bare" 7 "$work/bare-profile" pet
}

rm -rf "$work/runtime" && mkdir -m 700 "$work/runtime"
companion warm-up-companion
sleep 5 # the first start stores the asset host, the catalogue and the dictionaries meanwhile
bare_pet warm-up-bare
: >"$work/results"
for r in $(seq 1 "$repeats"); do
  echo "start $r of $repeats (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  rm -rf "$work/runtime" && mkdir -m 700 "$work/runtime"
  companion companion
  bare_pet bare-7-pet
done
median_of() { awk -v n="$1" '$1 == n { print $2 }' "$work/results" | median; }
echo
echo "warm start to the pet drawn, medians of $repeats starts (load average now $(cut -d' ' -f1-3 /proc/loadavg)):"
for name in companion bare-7-pet; do
  printf '  %-11s %6.0f ms  (%s)\n' "$name" "$(median_of "$name")" "$(awk -v n="$name" '$1 == n { printf "%s ", $2 }' "$work/results")"
done
awk -v c="$(median_of companion)" -v b="$(median_of bare-7-pet)" 'BEGIN { printf "ratio companion / bare-7-pet first paint = %.2f\n", c / b }'
