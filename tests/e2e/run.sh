#!/usr/bin/env bash
# Runs the whole-program tests (tests/e2e/*.test.sh) in parallel.
#   tests/e2e/run.sh [TEST_NAME_FILTER]
# Each test runs in its own shell on its own test desktop, with a fresh HOME, a
# private XDG_RUNTIME_DIR, the built programs in NOLU_BIN_DIR and an output
# folder NOLU_E2E_OUT for screenshots and logs (its output in output.log).
# NOLU_E2E_JOBS tests run at once (default: half the processors, at least 2).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

export NOLU_BIN_DIR=${NOLU_BIN_DIR:-$root/build/bin}
out_root=${NOLU_E2E_OUT_ROOT:-$(dirname "$NOLU_BIN_DIR")/e2e}
source "$root/scripts/usable_cpus.sh"
cores=$(usable_cpus)
jobs=${NOLU_E2E_JOBS:-$((cores / 2 > 2 ? cores / 2 : 2))}
# Only a guard against a hung test: tests running side by side on a busy machine take far longer than alone.
limit=420
# The web engine cannot use its sandbox as root (CI); tests only.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

# The slowest tests of the last run start first, so that no long test starts last.
declare -A last_took=()
for result in "$out_root"/*/result; do
  [ -f "$result" ] || continue
  read -r _ took <"$result" || continue
  last_took[$(basename "$(dirname "$result")")]=$took
done
names=()
for test in "$here"/*.test.sh; do
  name=$(basename "$test" .test.sh)
  [[ -z "${1:-}" || "$name" == *"$1"* ]] && names+=("$name")
done
mapfile -t names < <(for name in "${names[@]}"; do echo "${last_took[$name]:-999999} $name"; done | sort -k1,1nr -k2 |
  cut -d' ' -f2)
rm -rf "$out_root" && mkdir -p "$out_root"

# run_test NAME: runs one test; "EXIT_CODE SECONDS" goes to its folder's result file.
run_test() {
  local name=$1 out="$out_root/$1" runtime start monitors compositor status=0
  mkdir -p "$out/home"
  # The companion's single-instance socket lives in the runtime folder: keep its path short.
  runtime=$(mktemp -d /tmp/nolu-e2e.XXXXXX) || { echo "1 0" >"$out/result"; return; }
  start=$(date +%s)
  # A test asks for two monitors with a line "# test-desktop: 2 monitors".
  monitors=$(sed -n 's/^# test-desktop: \([0-9]\) monitors$/\1/p' "$here/$name.test.sh" | head -n1)
  # and for a desktop without its compositor with "# test-desktop: no compositor".
  compositor=xcompmgr
  ! grep -qx '# test-desktop: no compositor' "$here/$name.test.sh" || compositor=none
  NOLU_TEST_DESKTOP_MONITORS=${monitors:-1} NOLU_TEST_DESKTOP_COMPOSITOR=$compositor HOME="$out/home" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= APPDATA= LOCALAPPDATA= USERPROFILE= \
    NOLU_E2E_OUT="$out" timeout --kill-after=5 "$limit" "$root/scripts/test-desktop.sh" bash "$here/$name.test.sh" \
    >"$out/output.log" 2>&1 &
  echo "$!" >"$out/pid"
  wait "$!" || status=$?
  rm -rf "$runtime" "$out/pid"
  echo "$status $(($(date +%s) - start))" >"$out/result"
}

# Ending the runner ends the tests still running (their timeout forwards the signal).
stop_tests() {
  local pid_file
  for pid_file in "$out_root"/*/pid; do
    [ -f "$pid_file" ] && [ ! -f "$(dirname "$pid_file")/result" ] && kill "$(cat "$pid_file")" 2>/dev/null
  done
  wait
}
trap 'stop_tests; exit 130' INT
trap 'stop_tests; exit 143' TERM

passed=0 failed=0
declare -A running=()
# report_one: waits for a test to end and prints its verdict (its output on failure).
report_one() {
  local pid name status took
  wait -n -p pid "${!running[@]}"
  name=${running[$pid]}
  unset "running[$pid]"
  read -r status took 2>/dev/null <"$out_root/$name/result" || { status=1 took='?'; }
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1)); echo "PASS $name (${took}s)"
  else
    failed=$((failed + 1)); echo "FAIL $name (exit $status, ${took}s); output:"
    [ -z "${NOLU_FAILURES_FILE:-}" ] || echo "e2e      $name" >>"$NOLU_FAILURES_FILE"
    sed 's/^/    /' "$out_root/$name/output.log" | tail -n 40
  fi
}

for name in "${names[@]}"; do
  [ "${#running[@]}" -lt "$jobs" ] || report_one
  run_test "$name" &
  running[$!]=$name
done
while [ "${#running[@]}" -gt 0 ]; do report_one; done

echo "e2e: $passed passed, $failed failed"
[ -z "${NOLU_RESULTS_FILE:-}" ] || echo "e2e $passed $failed" >>"$NOLU_RESULTS_FILE"
[ "$failed" -eq 0 ]
