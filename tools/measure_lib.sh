# Helpers of the measuring scripts (sourced by them; sets `root`, the tree): the
# start on a test desktop, the companion started for a measurement, its process
# tree's figures, the stand-in, medians and the end of a run.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# need_built FILE...: ends the script unless every FILE is an executable.
need_built() {
  local file
  for file in "$@"; do [ -x "$file" ] || { echo "no $file: build first" >&2; exit 1; }; done
}

# on_test_desktop "$@": without a display, runs the script again on a test
# desktop; as root it turns the web engine's sandbox off, which it refuses then.
on_test_desktop() {
  if [ -z "${DISPLAY:-}" ]; then exec "$root/scripts/test-desktop.sh" "$0" "$@"; fi
  [ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
}

# measure_begin "$@": the start of a script measuring a build on a test desktop,
# the build folder ($build) its first argument, else NOLU_BUILD_DIR, else
# build/: ends the script unless the companion ($bin) and the programs of the
# build's bin/ that measure_needs names are built, then on_test_desktop.
measure_begin() {
  build=${1:-${NOLU_BUILD_DIR:-$root/build}}
  bin=$build/bin/NoluMoxle
  local name needed=("$bin")
  for name in ${measure_needs:-}; do needed+=("$build/bin/$name"); done
  need_built "${needed[@]}"
  on_test_desktop "$@"
}

tree_pids() { # the pid and all its descendants
  local p=$1 child
  echo "$p"
  for child in $(cat /proc/"$p"/task/*/children 2>/dev/null); do tree_pids "$child"; done
}
ticks() { sed 's/^.*) //' /proc/"$1"/stat 2>/dev/null | awk '{ print $12 + $13 }'; } # user + system CPU ticks
process_kind() { # the web engine's process type, or "main"
  local type
  type=$(tr '\0' '\n' </proc/"$1"/cmdline 2>/dev/null | sed -n 's/^--type=//p' | head -n 1)
  echo "${type:-main}"
}
pss_kib() { awk '$1 == "Pss:" { print $2 }' /proc/"$1"/smaps_rollup 2>/dev/null || echo 0; }
tree_ticks() { # tree_ticks PID: user + system CPU ticks of the whole tree so far
  local total=0 p t
  for p in $(tree_pids "$1"); do
    t=$(ticks "$p" || true)
    total=$((total + ${t:-0}))
  done
  echo "$total"
}
tree_kib() { # tree_kib PID FIELD: the sum of one smaps_rollup field (Pss, Rss, ...) over the tree
  local total=0 p value
  for p in $(tree_pids "$1"); do
    value=$(awk -v f="$2:" '$1 == f { print $2 }' /proc/"$p"/smaps_rollup 2>/dev/null || true)
    total=$((total + ${value:-0}))
  done
  echo "$total"
}
# Private memory (clean + dirty pages only this process maps): unlike PSS it does
# not move when other programs map or unmap the same libraries.
private_kib() { awk '$1 == "Private_Clean:" || $1 == "Private_Dirty:" { s += $2 } END { print s + 0 }' /proc/"$1"/smaps_rollup 2>/dev/null || echo 0; }
tree_private_kib() { local total=0 p; for p in $(tree_pids "$1"); do total=$((total + $(private_kib "$p"))); done; echo "$total"; }
tree_pss_kib() { tree_kib "$1" Pss; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
free_tcp_port() { node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close() })'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; } # of the numbers on stdin

# first_frame_at LOG WINDOW [SECONDS]: the time stamp (ms) of WINDOW's first
# frame ("[test] first-frame WINDOW <ms>", written by a program started with
# NOLU_TEST_FIRST_FRAME=1) in LOG, waiting up to SECONDS (60); empty when none came.
first_frame_at() {
  local first='' i
  for ((i = 0; i < ${3:-60} * 20; i++)); do
    first=$(awk -v w="$2" '$1 == "[test]" && $2 == "first-frame" && $3 == w { print $4; exit }' "$1")
    [ -n "$first" ] && break
    sleep 0.05
  done
  echo "$first"
}

# start_measured HOME [NAME=VALUE...]: the companion ($bin) with HOME as its
# home, a fresh runtime folder in $work (named by $measured_name, "runtime"
# unless set), the environment given and a free remote-debugging port ($port);
# its output goes to $work/program.log ($work/program-$measured_name.log with a
# name). Sets pid and waits until the pet page's bridge is ready.
start_measured() {
  local home=$1 runtime=$work/runtime${measured_name:+-$measured_name}
  shift
  port=$(free_tcp_port)
  rm -rf "$runtime" && mkdir -m 700 "$runtime" && mkdir -p -m 700 "$home"
  env HOME="$home" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= APPDATA= LOCALAPPDATA= \
    USERPROFILE= NOLU_REMOTE_DEBUGGING_PORT="$port" "$@" "$bin" >"$work/program${measured_name:+-$measured_name}.log" 2>&1 &
  pid=$!
  wait_for_bridge
}
# page_js PAGE EXPRESSION: EXPRESSION's value in PAGE (as tests/e2e/cdp.mjs names pages) of the companion on $port.
page_js() { node --experimental-websocket "$root/tests/e2e/cdp.mjs" "$port" "$1" "$2"; }
# wait_for_bridge [PAGE]: waits up to 30 s for the bridge of PAGE (default the
# pet page); ends the script when it does not come.
wait_for_bridge() {
  local page=${1:-=app://localhost/index.html}
  for _ in $(seq 1 150); do
    [ "$(page_js "$page" 'typeof __NOLU_IPC__ !== "undefined" && __NOLU_IPC__.ready.then(() => true)' 2>/dev/null)" = true ] && return 0
    sleep 0.2
  done
  echo "the page $page did not come up" >&2
  exit 1
}

# tree_idle_cpu ROOT_PID SECONDS OUT_FILE: samples the tree's CPU over SECONDS and
# writes one line per process ("pid kind percent") to OUT_FILE; prints the whole
# tree's percentage of one core.
tree_idle_cpu() {
  local root_pid=$1 seconds=$2 out=$3 p now delta total=0 start end elapsed pids
  local -A before
  pids=$(tree_pids "$root_pid")
  for p in $pids; do before[$p]=$(ticks "$p"); done
  start=$(date +%s%N)
  sleep "$seconds"
  end=$(date +%s%N)
  elapsed=$(awk -v ns=$((end - start)) 'BEGIN { print ns / 1e9 }')
  : >"$out"
  for p in $pids; do
    now=$(ticks "$p")
    delta=$((${now:-${before[$p]:-0}} - ${before[$p]:-0}))
    total=$((total + delta))
    echo "$p $(process_kind "$p") $(awk -v t="$delta" -v hz="$(getconf CLK_TCK)" -v s="$elapsed" 'BEGIN { printf "%.2f", 100 * t / hz / s }')" >>"$out"
  done
  awk -v t="$total" -v hz="$(getconf CLK_TCK)" -v s="$elapsed" 'BEGIN { printf "%.2f\n", 100 * t / hz / s }'
}

# thread_counts ROOT_PID: one line per thread of the tree, "tid pid kind name
# voluntary involuntary" (its context switches so far; blanks in the thread's
# name become "_").
thread_counts() {
  local p
  for p in $(tree_pids "$1"); do
    cat /proc/"$p"/task/*/status 2>/dev/null | awk -v pid="$p" -v kind="$(process_kind "$p")" '
      $1 == "Name:" { sub(/^Name:[ \t]*/, ""); name = $0; gsub(/[ \t]/, "_", name); if (name == "") name = "?" }
      $1 == "Pid:" { tid = $2 }
      $1 == "voluntary_ctxt_switches:" { voluntary = $2 }
      $1 == "nonvoluntary_ctxt_switches:" { print tid, pid, kind, name, voluntary, $2 }'
  done
}

# tree_wakeups ROOT_PID SECONDS OUT_FILE: the tree's wake-ups per second over
# SECONDS, counted thread by thread: a thread wakes once for each time it gave
# up the processor (its voluntary context switches; being preempted is no
# wake-up and is counted apart). The threads are read every 2 s, so a thread
# that ends meanwhile keeps what it did until its last reading, and one that
# starts meanwhile counts from 0. Writes one line per thread ("pid kind name
# wakeups/s preempted/s") to OUT_FILE and prints the whole tree's wake-ups per second.
tree_wakeups() {
  local root_pid=$1 seconds=$2 out=$3 start now left
  thread_counts "$root_pid" | sed 's/^/first /' >"$out.samples"
  start=$(date +%s%N)
  while :; do
    now=$(date +%s%N)
    left=$(awk -v s="$seconds" -v ns=$((now - start)) 'BEGIN { l = s - ns / 1e9; print (l > 2 ? 2 : (l > 0 ? l : 0)) }')
    [ "$left" != 0 ] || break
    sleep "$left"
    thread_counts "$root_pid" | sed 's/^/last /' >>"$out.samples"
  done
  now=$(date +%s%N)
  awk -v s="$(awk -v ns=$((now - start)) 'BEGIN { print ns / 1e9 }')" -v out="$out" '
    $1 == "first" { v0[$2] = $6; i0[$2] = $7; next }
    { who[$2] = $3 " " $4 " " $5; v1[$2] = $6; i1[$2] = $7 }
    END {
      printf "" >out
      for (t in who) {
        w = (v1[t] - v0[t]) / s; p = (i1[t] - i0[t]) / s; total += w
        printf "%s %.2f %.2f\n", who[t], w, p >>out
      }
      printf "%.1f\n", total
    }' "$out.samples"
  rm -f "$out.samples"
}

# tree_idle WAKE_OUT ROOT_PID SECONDS CPU_OUT: tree_idle_cpu and tree_wakeups over
# the same SECONDS; prints "cpu_percent wakeups_per_second".
tree_idle() {
  local wake_out=$1 cpu
  shift
  tree_wakeups "$1" "$2" "$wake_out" >"$wake_out.total" &
  local sampler=$!
  cpu=$(tree_idle_cpu "$@")
  wait "$sampler"
  echo "$cpu $(cat "$wake_out.total")"
  rm -f "$wake_out.total"
}

# busiest_threads FILE [COUNT]: the threads of a tree_wakeups file that woke
# most, threads of one process kind and name taken together.
busiest_threads() {
  awk '{ key = $2 " " $3; w[key] += $4; p[key] += $5; n[key]++ }
    END { for (k in w) printf "%8.2f %7.2f %3d %s\n", w[k], p[k], n[k], k }' "$1" | sort -g -r | head -n "${2:-12}" |
    awk '{ printf "      %-10s %-22s %3d thread(s) %7.2f wake-ups/s (%5.2f preempted/s)\n", $4, $5, $3, $1, $2 }'
}

# start_standin WORK_DIR [ARGS...]: the service stand-in on a free port (ARGS
# go to it, e.g. --keys DIR; node's own in NODE_OPTIONS); sets standin_pid,
# standin_port, standin_tls_port (with keys only) and standin_rule, the web
# engine's host rule that maps the build's requests for the stand-in's default
# address there.
start_standin() {
  local baked log=$1/standin.log
  shift
  node "$root/tools/standin/main.mjs" --port 0 "$@" >"$log" 2>&1 &
  standin_pid=$!
  for _ in $(seq 1 100); do grep -qs 'nolu-standin port=' "$log" && break; sleep 0.1; done
  standin_port=$(sed -n 's/^nolu-standin port=\([0-9]*\)$/\1/p' "$log")
  standin_tls_port=$(sed -n 's/^nolu-standin tls-port=\([0-9]*\)$/\1/p' "$log")
  [ -n "$standin_port" ] || { echo "the stand-in did not start: $(cat "$log")" >&2; exit 1; }
  baked=$(sed -n 's/^export const STANDIN_DEFAULT_PORT = \([0-9]*\).*/\1/p' "$root/web/buildSettings.ts")
  standin_rule="MAP 127.0.0.1:$baked 127.0.0.1:$standin_port"
}

# begin_measured: the run's work folder ($work), which end_measured removes
# when the script ends, with the program ($pid) and the stand-in ($standin_pid)
# started meanwhile.
begin_measured() {
  work=$(mktemp -d)
  pid='' standin_pid=''
  trap end_measured EXIT
}

stop_measured() { # ends the program ($pid) and waits until every process of its tree is gone
  local pids p
  pids=$(tree_pids "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    for p in $pids; do [ -d "/proc/$p" ] && break; done
    [ -d "/proc/$p" ] || break
    sleep 0.1
  done
  pid=
}

# The EXIT trap of a measuring script: ends the program ($pid) and the stand-in
# ($standin_pid) it started and removes its work folder ($work).
end_measured() {
  [ -z "${pid:-}" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  [ -z "${standin_pid:-}" ] || { kill "$standin_pid" 2>/dev/null; wait "$standin_pid" 2>/dev/null; }
  rm -rf "$work"
}
