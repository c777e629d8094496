# A gamepad on the test desktop (SDL's virtual controller, played from a
# file): a press of A is one "gamepad-button-press" at `main` and nowhere
# else, a stick pushed up is "left-stick-up", and SIGTERM still ends the
# program cleanly with the gamepad thread running.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

pad="$NOLU_E2E_OUT/pad"
: >"$pad"
listen_pad='window.got = []; __NOLU_IPC__.listen("gamepad-button-press", (e) => got.push(e.payload)).then(() => true)'

NOLU_TEST_VIRTUAL_GAMEPAD=$pad start_companion
wait_for_ipc '#/panel'
grep -qx gamepad-input /proc/"$last_pid"/task/*/comm || fail "no thread gamepad-input"
for page in "$main" '#/about' '#/panel'; do
  out=$(js "$page" "$listen_pad") || fail "cannot listen in $page: $out"
done
# The pad is seen within a second of its arrival.
sleep 1.2

echo "button a 1" >>"$pad"
sleep 0.3
echo "button a 0" >>"$pad"
sleep 0.5
expect "A pressed and released" "$(js "$main" 'got')" '[{"deviceId":0,"button":"a"}]'
expect "about got nothing" "$(js '#/about' 'got')" '[]'
expect "panel got nothing" "$(js '#/panel' 'got')" '[]'

echo "axis lefty -32768" >>"$pad"
sleep 0.3
echo "axis lefty 0" >>"$pad"
sleep 0.3
expect "left stick up" "$(js "$main" 'got.slice(1)')" '[{"deviceId":0,"button":"left-stick-up"}]'

# SIGTERM: the pages are asked to quit, and the pet page's quit ends the program.
out=$(js "$main" '__NOLU_IPC__.listen("tray-quit", () => __NOLU_IPC__.invoke("exit_app")).then(() => true)') ||
  fail "cannot listen for tray-quit: $out"
start=$SECONDS
kill -TERM "$last_pid"
for ((i = 0; i < 100; i++)); do kill -0 "$last_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$last_pid" 2>/dev/null && fail "the companion still runs 10 s after SIGTERM"
status=0
wait "$last_pid" || status=$?
expect "exit code after SIGTERM" "$status" 0
[ $((SECONDS - start)) -le 4 ] || fail "SIGTERM took $((SECONDS - start)) s"
! grep -q 'did not end' <<<"$(program_log)" || fail "a thread outlived the orderly end: $(program_log | grep 'did not end')"
! grep -q '\[gamepad\]' "$NOLU_E2E_OUT/NoluMoxle.log" || fail "gamepad problem: $(grep '\[gamepad\]' "$NOLU_E2E_OUT/NoluMoxle.log")"
echo "ok: SIGTERM ends the program in order"
