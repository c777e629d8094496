# The toolkit touches its own Xlib connection after the display went away (it
# loads a cursor shape a page asks for): the process goes on to its own end
# instead of being ended by Xlib from inside the toolkit.
source "$(dirname "$0")/lib.sh"

[ -n "${NOLU_TEST_DESKTOP_XVFB_PID:-}" ] || fail "the test desktop does not name its X server"
probe="$NOLU_BIN_DIR/nolu_display_loss_probe"
[ -x "$probe" ] || fail "no $probe: build the native tests first"
# A probe that went away must not end this shell by a write to its input.
trap '' PIPE
fifo="$NOLU_E2E_OUT/probe.in"
mkfifo "$fifo"
"$probe" <"$fifo" >"$NOLU_E2E_OUT/probe.out" 2>&1 &
probe_pid=$!
exec 3>"$fifo"
for ((i = 0; i < 100; i++)); do grep -qx ready "$NOLU_E2E_OUT/probe.out" && break; sleep 0.1; done
grep -qx ready "$NOLU_E2E_OUT/probe.out" || fail "the probe did not start: $(cat "$NOLU_E2E_OUT/probe.out")"

kill -TERM "$NOLU_TEST_DESKTOP_XVFB_PID"
for ((i = 0; i < 100; i++)); do kill -0 "$NOLU_TEST_DESKTOP_XVFB_PID" 2>/dev/null || break; sleep 0.1; done
# Each line: a cursor shape the toolkit has not loaded yet.
for ((i = 0; i < 7; i++)); do echo cursor >&3 2>/dev/null || break; sleep 0.05; done
exec 3>&-
status=0
for ((i = 0; i < 100; i++)); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$probe_pid" 2>/dev/null || { kill -9 "$probe_pid"; fail "the probe still runs 10 s after the display went away: $(tail -n 3 "$NOLU_E2E_OUT/probe.out")"; }
wait "$probe_pid" || status=$?
output=$(cat "$NOLU_E2E_OUT/probe.out")
[ "$status" = 0 ] || fail "the probe ended with $status: $(grep -v 'invalid extension event' <<<"$output" | tail -n 3)"
grep -qx survived <<<"$output" || fail "the toolkit's cursors ended the process: $(tail -n 3 <<<"$output")"
grep -qx lost <<<"$output" || fail "the loss was not reported: $(tail -n 3 <<<"$output")"
echo "ok: new cursors on a lost display: the process goes on and ends by itself"
