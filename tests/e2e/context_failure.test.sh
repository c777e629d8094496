# A context that fails while it is being built ends the companion with exit
# code 101 and one line on standard error, before any window is shown.
source "$(dirname "$0")/lib.sh"

log="$NOLU_E2E_OUT/NoluMoxle.log"
set +e
NOLU_TEST_FORCE_CONTEXT_FAILURE=1 timeout 30 "$NOLU_BIN_DIR/NoluMoxle" >"$NOLU_E2E_OUT/stdout.log" 2>"$log"
status=$?
set -e

[ "$status" -eq 101 ] || fail "exit code $status, expected 101; stderr: $(cat "$log")"
expected="error: the generated context failed during creation"
[ "$(cat "$log")" = "$expected" ] || fail "stderr is not the one notice line: $(cat "$log")"
[ ! -s "$NOLU_E2E_OUT/stdout.log" ] || fail "unexpected output: $(cat "$NOLU_E2E_OUT/stdout.log")"
if xdotool search --name "^Nolu Moxle\$" >/dev/null 2>&1; then fail "a 'Nolu Moxle' window was created"; fi
echo "exit $status: $(cat "$log")"
