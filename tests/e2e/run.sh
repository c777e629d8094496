#!/usr/bin/env bash
# Runs every whole-program test (tests/e2e/*.test.sh) on one test desktop.
#   tests/e2e/run.sh [TEST_NAME_FILTER]
# Each test runs in its own shell with a fresh HOME, the built programs in
# NOLU_BIN_DIR and an output folder NOLU_E2E_OUT for screenshots and logs.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ -z "${NOLU_TEST_DESKTOP:-}" ]; then
  exec "$root/scripts/test-desktop.sh" "$0" "$@"
fi

export NOLU_BIN_DIR=${NOLU_BIN_DIR:-$root/build/bin}
out_root=${NOLU_E2E_OUT_ROOT:-$(dirname "$NOLU_BIN_DIR")/e2e}
rm -rf "$out_root" && mkdir -p "$out_root"
# The web engine cannot use its sandbox as root (CI); tests only.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

passed=0 failed=0
for test in "$here"/*.test.sh; do
  name=$(basename "$test" .test.sh)
  [[ -z "${1:-}" || "$name" == *"$1"* ]] || continue
  out="$out_root/$name"
  mkdir -p "$out/home"
  # A private runtime folder also gives the companion a private single-instance name.
  mkdir -m 700 -p "$out/runtime"
  start=$(date +%s)
  HOME="$out/home" XDG_RUNTIME_DIR="$out/runtime" XDG_CONFIG_HOME= XDG_DATA_HOME= APPDATA= LOCALAPPDATA= USERPROFILE= \
    NOLU_E2E_OUT="$out" timeout --kill-after=5 180 bash "$test" >"$out/output.log" 2>&1
  status=$?
  took=$(($(date +%s) - start))
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1)); echo "PASS $name (${took}s)"
  else
    failed=$((failed + 1)); echo "FAIL $name (exit $status, ${took}s); output:"
    sed 's/^/    /' "$out/output.log" | tail -n 40
  fi
done
echo "e2e: $passed passed, $failed failed"
[ -z "${NOLU_RESULTS_FILE:-}" ] || echo "e2e $passed $failed" >>"$NOLU_RESULTS_FILE"
[ "$failed" -eq 0 ]
