# The display goes away under the running companion (the end of a desktop
# session): the program saves every key counted up to that moment, says so in
# one log line, and ends by itself with an ordinary exit code, no abort.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

[ -n "${NOLU_TEST_DESKTOP_XVFB_PID:-}" ] || fail "the test desktop does not name its X server"

start_companion
wait_pet_ready 0
for ((i = 0; i < 10; i++)); do xdotool key --delay 0 x; done
wait_count 10
# The 5 s save has written the first ten.
for ((i = 0; i < 100; i++)); do
  [ "$(stored_count 2>/dev/null)" = 10 ] && break
  sleep 0.1
done
expect "key-press file after the timed save" "$(stored_count)" 10
for ((i = 0; i < 5; i++)); do xdotool key --delay 0 y; done
wait_count 15

kill -TERM "$NOLU_TEST_DESKTOP_XVFB_PID"
wait_exit "$last_pid" 15
output=$(cat "$NOLU_E2E_OUT/NoluMoxle.log")
[ "$status" -lt 128 ] || fail "the program died by signal $((status - 128)): $(tail -n 5 <<<"$output")"
! grep -qiE 'terminate called|core dumped|Aborted' <<<"$output" || fail "the program aborted: $(tail -n 5 <<<"$output")"
expect "key-press file after the display went away" "$(stored_count)" 15
log=$(program_log)
[ "$(grep -c '\[shutdown\] the display is gone' <<<"$log")" = 1 ] ||
  fail "no single line about the display in the log: $(tail -n 5 <<<"$log")"
tail -n 1 <<<"$log" | grep -q '\[shutdown\] exit code ' || fail "the log does not end with the exit: $(tail -n 3 <<<"$log")"
echo "ok: the display went away: 15 keys saved, exit $status after ${took} s"
# No process of the program outlives it (the web engine's helpers end with it).
for ((i = 0; i < 50; i++)); do
  [ -z "$(own_pids -f QtWebEngineProcess)" ] && break
  sleep 0.1
done
[ -z "$(own_pids -f QtWebEngineProcess)" ] || fail "web engine processes outlive the program"
echo "ok: nothing of the program is left"
