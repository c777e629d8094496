#!/usr/bin/env bash
# Compares the companion's footprint with a bare Qt WebEngine program
# (tests/bench/bare_webviews.cpp) on the test desktop, in one run:
#  - the companion left alone (main shown, its six other windows pre-created
#    and hidden, logged out, the stand-in as its service);
#  - the bare program with as many trivial views (one shown, the rest hidden);
#  - the bare program with one view (the idle-CPU goal);
#  - the bare program with as many views, the shown one drawing what an idle
#    pet must (its whole screen, transparent, a figure blinking every 5 s):
#    the floor of the companion's own drawing and of the buffers a window the
#    size of a monitor holds;
#  - the same with its second view shown too, transparent and click-through
#    over the whole screen, drawing nothing (bare-N-pet-overlay): the
#    companion keeps its toast overlay shown so, and each such window holds
#    its own monitor-sized buffers.
# For each: whole-tree PSS and private memory, process count, idle CPU (% of
# one core) and wake-ups per second (every thread of every process, see
# tree_wakeups in measure_lib.sh) over IDLE_SECONDS. They run back to back REPEATS times; medians and the
# ratios are printed last. A busy machine makes single figures noisy: the
# ratios of the same run say more.
#   tools/measure_footprint.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
#   REPEATS (3), IDLE_SECONDS (60) and SETTLE_SECONDS (20) shorten a trial run;
#   FOOTPRINT_DETAIL=1 prints the companion's idle CPU per process,
#   FOOTPRINT_THREADS=1 the threads of each program that woke most;
#   FOOTPRINT_ALT_ENV="NAME=VALUE ..." also measures the companion started with
#   that environment ("companion-alt", e.g. QT_QUICK_BACKEND=rhi for the
#   OpenGL scene graph), so that a change is compared within one run;
#   FOOTPRINT_ALT_FLAGS="--flag ..." does the same with more web engine flags
#   (e.g. --process-per-site), FOOTPRINT_ALT_BIN=PATH with another build's
#   NoluMoxle (a change's before and after against the same baselines).
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_needs=nolu_bare_webviews measure_begin "$@"
bare=$build/bin/nolu_bare_webviews
repeats=${REPEATS:-3}
idle_seconds=${IDLE_SECONDS:-60}
settle_seconds=${SETTLE_SECONDS:-20}
windows=7 # main and the six pre-created windows

begin_measured

start_standin "$work"
# The same engine flags for both programs.
export QTWEBENGINE_CHROMIUM_FLAGS="${FOOTPRINT_EXTRA_FLAGS:-} --host-resolver-rules=\"$standin_rule\""
mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR=$work/runtime


# measure NAME: after SETTLE_SECONDS, appends "NAME pss_kib processes cpu private_kib wakeups" to the results.
measure() {
  sleep "$settle_seconds"
  local processes pss cpu private wakeups
  processes=$(tree_pids "$pid" | wc -l)
  pss=$(tree_pss_kib "$pid")
  private=$(tree_private_kib "$pid")
  read -r cpu wakeups < <(tree_idle "$work/wake-$1" "$pid" "$idle_seconds" "$work/cpu-$1")
  echo "$1 $pss $processes $cpu $private $wakeups" >>"$work/results"
  printf '  %-13s PSS %7.1f MiB  private %7.1f MiB  %2d processes  idle CPU %5.2f %%  %6.1f wake-ups/s\n' "$1" "$(mib "$pss")" "$(mib "$private")" "$processes" "$cpu" "$wakeups"
  if [ "${FOOTPRINT_THREADS:-0}" = 1 ]; then busiest_threads "$work/wake-$1"; fi
}

# The companion on one home for every repeat (a second start, as it runs all
# day: the asset host and the catalogue are already stored).
start_companion() { # start_companion [NAME=VALUE...]
  start_measured "$work/home" "$@"
  # The pet page opens the about window at start; it is closed to leave main the only one shown.
  sleep 3
  page_js =app://localhost/index.html '__NOLU_IPC__.invoke("close_about_window").then(() => true, () => false)' >/dev/null || true
}

start_bare() { # start_bare VIEWS [pet]
  # A fresh home and profile each start: nothing one bare run leaves behind weighs on the next.
  rm -rf "$work/bare-profile" "$work/bare-home"
  mkdir -m 700 "$work/bare-home"
  HOME=$work/bare-home "$bare" "$1" "$work/bare-profile" ${2:-} >"$work/bare.log" 2>&1 &
  pid=$!
}

alt_env=${FOOTPRINT_ALT_ENV:-}
alt="${FOOTPRINT_ALT_BIN:+build $FOOTPRINT_ALT_BIN}${FOOTPRINT_ALT_BIN:+ }${FOOTPRINT_ALT_ENV:-}${FOOTPRINT_ALT_ENV:+ }${FOOTPRINT_ALT_FLAGS:-}"
[ -z "${FOOTPRINT_ALT_BIN:-}" ] || need_built "$FOOTPRINT_ALT_BIN"
detail() { # detail NAME: the idle CPU of each process of NAME's tree
  if [ "${FOOTPRINT_DETAIL:-0}" = 1 ]; then
    sort -k3 -n -r "$work/cpu-$1" | awk '{ printf "      %-8s %-12s %6s %%\n", $1, $2, $3 }'
  fi
}
xdotool mousemove 5 5 2>/dev/null || true
start_companion # warm-up: a first start stores the asset host, the catalogue and the dictionaries
sleep "$settle_seconds"
stop_measured
for r in $(seq 1 "$repeats"); do
  echo "repeat $r of $repeats (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
  start_companion
  measure companion
  stop_measured
  detail companion
  if [ -n "$alt" ]; then
    own_bin=$bin
    bin=${FOOTPRINT_ALT_BIN:-$bin}
    # shellcheck disable=SC2086 # NAME=VALUE words
    start_companion $alt_env "QTWEBENGINE_CHROMIUM_FLAGS=${FOOTPRINT_ALT_FLAGS:-} $QTWEBENGINE_CHROMIUM_FLAGS"
    bin=$own_bin
    measure companion-alt
    stop_measured
    detail companion-alt
  fi
  start_bare "$windows"
  measure "bare-$windows"
  stop_measured
  start_bare 1
  measure bare-1
  stop_measured
  start_bare "$windows" pet
  measure "bare-$windows-pet"
  stop_measured
  start_bare "$windows" pet-overlay
  measure "bare-$windows-pet-overlay"
  stop_measured
done

median_of() { # median_of NAME COLUMN: the median of one column of the results
  awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$work/results" | median
}
echo
echo "medians of $repeats runs (idle CPU over ${idle_seconds} s, load average now $(cut -d' ' -f1-3 /proc/loadavg)):"
names=(companion)
[ -z "$alt" ] || names+=(companion-alt)
for name in "${names[@]}" "bare-$windows" bare-1 "bare-$windows-pet" "bare-$windows-pet-overlay"; do
  printf '  %-21s tree PSS %7.1f MiB  private %7.1f MiB  %4s processes  idle CPU %5.2f %% of one core  %6.1f wake-ups/s\n' "$name" \
    "$(mib "$(median_of "$name" 2)")" "$(mib "$(median_of "$name" 5)")" "$(median_of "$name" 3)" "$(median_of "$name" 4)" "$(median_of "$name" 6)"
done
pet="bare-$windows-pet"
# ratios NAME: NAME's figures against the bare programs'.
ratios() {
  awk -v name="$1" -v cp="$(median_of "$1" 2)" -v bp="$(median_of "bare-$windows" 2)" -v cc="$(median_of "$1" 4)" \
    -v cv="$(median_of "$1" 5)" -v bv="$(median_of "bare-$windows" 5)" -v cw="$(median_of "$1" 6)" \
    -v bc="$(median_of "bare-$windows" 4)" -v b1="$(median_of bare-1 4)" -v w="$windows" -v pn="$pet" \
    -v ppet="$(median_of "$pet" 2)" -v cpet="$(median_of "$pet" 4)" -v vpet="$(median_of "$pet" 5)" -v wpet="$(median_of "$pet" 6)" \
    -v pov="$(median_of "$pet-overlay" 2)" -v cov="$(median_of "$pet-overlay" 4)" -v vov="$(median_of "$pet-overlay" 5)" '
  # A bare program that idles at 0.00 % has no ratio: any cost is above it.
  function share(a, b) { return b > 0 ? sprintf("%.2f", a / b) : (a > 0 ? "above a bare 0.00 %" : "both 0.00 %") }
  BEGIN {
    printf "ratios of %s: tree PSS / bare-%d = %.2f, tree private %.2f; idle CPU / bare-%d = %s, / bare-1 = %s\n", name, w, cp / bp, cv / bv, w, share(cc, bc), share(cc, b1)
    printf "        against %s (what an idle pet needs): tree PSS %.2f (goal <= 1.20), tree private %.2f (goal <= 1.30), idle CPU %s (goal <= 0.80)\n", pn, cp / ppet, cv / vpet, share(cc, cpet)
    printf "        wake-ups %.1f/s against %.1f/s: %+.1f/s (goal <= +5), ratio %s\n", cw, wpet, cw - wpet, share(cw, wpet)
    printf "        against %s-overlay (the pet and the toast overlay the companion keeps shown over its monitor): tree PSS %.2f, tree private %.2f, idle CPU %s\n", pn, cp / pov, cv / vov, share(cc, cov)
  }'
}
ratios companion
if [ -n "$alt" ]; then
  ratios companion-alt
  awk -v cp="$(median_of companion 2)" -v ap="$(median_of companion-alt 2)" -v cc="$(median_of companion 4)" -v ac="$(median_of companion-alt 4)" \
    -v cv="$(median_of companion 5)" -v av="$(median_of companion-alt 5)" -v cw="$(median_of companion 6)" -v aw="$(median_of companion-alt 6)" \
    -v alt="$alt" 'BEGIN {
    printf "companion-alt / companion (%s): tree PSS %.2f, tree private %.2f, idle CPU %.2f, wake-ups %.2f\n", alt, (cp > 0 ? ap / cp : 0), (cv > 0 ? av / cv : 0), (cc > 0 ? ac / cc : 0), (cw > 0 ? aw / cw : 0)
  }'
fi
