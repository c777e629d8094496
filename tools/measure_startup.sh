#!/usr/bin/env bash
# Prints the companion's start-up time (process start to the first frame of
# `main`) and the memory of its whole process tree (program + web engine
# processes, PSS from /proc/<pid>/smaps_rollup) with `main` shown and idle,
# then the same with six more hidden windows pre-created.
#   tools/measure_startup.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "$@"

measure() { # measure LABEL HIDDEN_WINDOWS
  local home log pid start first frame_ms processes
  home=$(mktemp -d) log=$(mktemp)
  start=$(date +%s%3N)
  HOME=$home XDG_CONFIG_HOME= XDG_DATA_HOME= APPDATA= LOCALAPPDATA= USERPROFILE= \
    NOLU_TEST_FIRST_FRAME=1 NOLU_TEST_HIDDEN_WINDOWS=$2 "$bin" >"$log" 2>&1 &
  pid=$!
  first=$(first_frame_at "$log" main 30)
  [ -n "$first" ] || { echo "$1: no first frame of main within 30 s" >&2; kill "$pid"; exit 1; }
  frame_ms=$((first - start))
  sleep 8  # let every page load and the program settle
  processes=$(tree_pids "$pid" | wc -l)
  printf '%-34s first frame %5d ms   PSS %7.1f MiB   RSS %7.1f MiB   (%d processes)\n' "$1" "$frame_ms" \
    "$(awk -v k="$(tree_kib "$pid" Pss)" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$(tree_kib "$pid" Rss)" 'BEGIN { print k / 1024 }')" "$processes"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$home" "$log"
}

measure "main shown, idle" 0
measure "main + 6 hidden windows" 6
