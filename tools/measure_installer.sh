#!/usr/bin/env bash
# Prints the installer's start-up time (process start to the first frame of
# `installer-shell`), the memory of its whole process tree (PSS from
# /proc/<pid>/smaps_rollup) and its idle CPU with the page shown, each beside
# the companion measured the same way in the same run, with their ratios (the
# machine may be shared, so the ratio is the figure to compare across runs).
#   tools/measure_installer.sh [BUILD_DIR] [ROUNDS]   (runs on the test desktop when no display is set)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_needs=NoluMoxleSetup measure_begin "$@"
bin_dir=$build/bin
rounds=${2:-3}
idle_seconds=10
ticks_per_second=$(getconf CLK_TCK)

# measure PROGRAM WINDOW: prints "FIRST_FRAME_MS PSS_KIB CPU_PERCENT".
measure() {
  local home log tmp pid start first ticks
  home=$(mktemp -d) log=$(mktemp) tmp=$(mktemp -d)
  start=$(date +%s%3N)
  HOME=$home TMPDIR=$tmp XDG_CONFIG_HOME= XDG_DATA_HOME= APPDATA= LOCALAPPDATA= USERPROFILE= \
    NOLU_TEST_FIRST_FRAME=1 "$bin_dir/$1" >"$log" 2>&1 &
  pid=$!
  first=$(first_frame_at "$log" "$2")
  [ -n "$first" ] || { echo "$1: no first frame of $2 within 60 s" >&2; kill "$pid"; exit 1; }
  sleep 8 # let the page load and the program settle
  ticks=$(tree_ticks "$pid")
  sleep "$idle_seconds"
  ticks=$(($(tree_ticks "$pid") - ticks))
  echo "$((first - start)) $(tree_kib "$pid" Pss) $(awk -v t="$ticks" -v hz="$ticks_per_second" -v s="$idle_seconds" \
    'BEGIN { printf "%.2f", 100 * t / hz / s }')"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$home" "$log" "$tmp"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors; $rounds rounds, medians"
installer=() companion=()
for ((round = 1; round <= rounds; round++)); do
  installer+=("$(measure NoluMoxleSetup installer-shell)")
  companion+=("$(measure NoluMoxle main)")
  echo "round $round: installer ${installer[-1]}, companion ${companion[-1]} (first frame ms, PSS KiB, idle CPU %)"
done
column() { local i=$1; shift; for row in "$@"; do echo "$row" | cut -d' ' -f"$i"; done | median; }
for spec in "1 start to first frame (ms)" "2 tree PSS (KiB)" "3 idle CPU (% of one core)"; do
  i=${spec%% *} label=${spec#* }
  a=$(column "$i" "${installer[@]}") b=$(column "$i" "${companion[@]}")
  printf '%-28s installer %10s   companion %10s   ratio %s\n' "$label" "$a" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
