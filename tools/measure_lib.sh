# Helpers of the measuring scripts over a program's process tree (sourced).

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
# Private memory (clean + dirty pages only this process maps): unlike PSS it does
# not move when other programs map or unmap the same libraries.
private_kib() { awk '$1 == "Private_Clean:" || $1 == "Private_Dirty:" { s += $2 } END { print s + 0 }' /proc/"$1"/smaps_rollup 2>/dev/null || echo 0; }
tree_private_kib() { local total=0 p; for p in $(tree_pids "$1"); do total=$((total + $(private_kib "$p"))); done; echo "$total"; }
tree_pss_kib() { local total=0 p; for p in $(tree_pids "$1"); do total=$((total + $(pss_kib "$p"))); done; echo "$total"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
free_tcp_port() { node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close() })'; }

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

# start_standin WORK_DIR: the service stand-in on a free port; sets standin_pid,
# standin_port and standin_rule, the web engine's host rule that maps the
# build's requests for the stand-in's default address there.
start_standin() {
  local baked
  node "$root/tools/standin/main.mjs" --port 0 >"$1/standin.log" 2>&1 &
  standin_pid=$!
  for _ in $(seq 1 100); do grep -qs 'nolu-standin port=' "$1/standin.log" && break; sleep 0.1; done
  standin_port=$(sed -n 's/^nolu-standin port=\([0-9]*\)$/\1/p' "$1/standin.log")
  [ -n "$standin_port" ] || { echo "the stand-in did not start: $(cat "$1/standin.log")" >&2; exit 1; }
  baked=$(sed -n 's/^export const STANDIN_DEFAULT_PORT = \([0-9]*\).*/\1/p' "$root/web/buildSettings.ts")
  standin_rule="MAP 127.0.0.1:$baked 127.0.0.1:$standin_port"
}

# The EXIT trap of a measuring script: ends the program ($pid) and the stand-in
# ($standin_pid) it started and removes its work folder ($work).
end_measured() {
  [ -z "${pid:-}" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  [ -z "${standin_pid:-}" ] || { kill "$standin_pid" 2>/dev/null; wait "$standin_pid" 2>/dev/null; }
  rm -rf "$work"
}
