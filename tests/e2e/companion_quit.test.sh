# Ways out of the companion: a close request of the pet window only asks the
# pages to quit ("tray-quit"), and the pet page quits; exit_app from the pet
# page or the update page ends it with code 0; SIGTERM and SIGHUP ask the pages
# first (the pet page saves its keys) and end with code 0 when they quit, or
# after the grace period. A FIFO at the log's path does not stop the start.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

# Every page that receives "tray-quit" writes it to the program log (then runs $1, if given).
record_tray_quit() {
  local then=${1:-} page out
  for page in "$main" '#/about'; do
    out=$(js "$page" "__NOLU_IPC__.listen('tray-quit', () => {
      __NOLU_IPC__.invoke('write_app_log', {level: 'info', message: 'e2e tray-quit at ' + __NOLU_IPC__.label})
        .then(() => { ${then} })
    }).then(() => true)") || fail "cannot listen in $page: $out"
  done
}

# A close request from the window manager (as Alt+F4 or the taskbar would send):
# the native side only tells the pages; the pet page saves and quits.
start_companion
# The pet page hears "tray-quit" once it has laid the pet out.
wait_pet_listening
record_tray_quit
wmctrl -c "Nolu Moxle" || fail "wmctrl could not ask the pet window to close"
wait_exit "$last_pid" 10
[ "$status" = 0 ] || fail "the quit after a close request ended the program with $status"
grep -q 'e2e tray-quit at about' <<<"$(program_log)" || fail "about did not get tray-quit"
echo "ok: a close request of main becomes tray-quit, on which the pet page quits"

# exit_app: the reply may never come, the program ends with code 0. The forced update's
# quit calls it from the update page (the pet page's call follows below).
start_companion
wait_for_ipc '#/update'
# The evaluation itself may be cut off by the exit.
js '#/update' '__NOLU_IPC__.invoke("exit_app"); true' >/dev/null || true
wait_exit "$last_pid" 10
[ "$status" = 0 ] || fail "exit_app from the update page ended the program with $status"
grep -q '\[shutdown\] exit code 0$' <<<"$(program_log)" || fail "no shutdown line"
echo "ok: exit_app from the update page exits 0"

# SIGTERM, a hang-up (a closed terminal) and the end of a login session (SIGTERM and SIGHUP at once) are
# each a quit as from the tray: the pet page saves the keys typed since its last timed save and quits,
# which ends the program with code 0 before the grace period. The first start finds a FIFO where its log
# file goes: it starts as usual and says so once on standard error. Each row reads the log lines on the
# program's standard output.
log_file="$HOME/.local/share/com.fendral.nolumoxle.global/logs/Nolu Moxle.log"
typed=0
for signals in TERM HUP "TERM HUP"; do
  if [ "$signals" = TERM ]; then
    rm -f "$log_file"
    mkfifo "$log_file"
  fi
  start_companion
  wait_pet_ready "$typed"
  for ((i = 0; i < 10; i++)); do xdotool key --delay 0 x; done
  typed=$((typed + 10))
  wait_count "$typed"
  for ((i = 0; i < 100; i++)); do
    [ "$(stored_count 2>/dev/null)" = "$typed" ] && break
    sleep 0.1
  done
  expect "key-press file after the timed save (SIG$signals)" "$(stored_count)" "$typed"
  for ((i = 0; i < 5; i++)); do xdotool key --delay 0 y; done
  typed=$((typed + 5))
  wait_count "$typed"
  for signal in $signals; do kill -"$signal" "$last_pid"; done
  wait_exit "$last_pid" 10
  output=$(cat "$NOLU_E2E_OUT/NoluMoxle.log")
  [ "$status" = 0 ] || fail "SIG$signals ended the program with $status: $(tail -n 3 <<<"$output")"
  expect "key-press file after SIG$signals" "$(stored_count)" "$typed"
  ! grep -q 'the pages did not quit within' <<<"$output" || fail "the pet page did not quit on SIG$signals"
  case $signals in
    TERM) said='termination signal' ;;
    HUP) said='hang-up' ;;
    *) said='[a-z -]*' ;; # of two signals at once, either may arrive first
  esac
  [ "$(grep -c "\[shutdown\] $said: asking the pages to quit" <<<"$output" || true)" = 1 ] ||
    fail "SIG$signals: not one line asking the pages to quit: $(grep -F '[shutdown]' <<<"$output")"
  if [ "$signals" = TERM ]; then
    [ "$(grep -cF "[log] $log_file is not a regular file" <<<"$output")" = 1 ] ||
      fail "no single line about the FIFO at the log's path: $(head -n 5 <<<"$output")"
    [ -p "$log_file" ] || fail "the FIFO at the log's path is gone"
    rm "$log_file"
  fi
  echo "ok: SIG$signals: the pet page saved all $typed keys and quit, exit 0 (${took} s)"
done

# SIGTERM while no page quits (the pet window shows a page without the pet): the program ends by itself
# after its grace period, pages told first.
start_companion
show_in_main /installer
record_tray_quit
heard_before=$(grep -c 'e2e tray-quit at main' <<<"$(program_log)" || true)
kill -TERM "$last_pid"
# The uninstaller and the installer wait 12 s for the program to end.
wait_exit "$last_pid" 11
[ "$status" = 0 ] || fail "SIGTERM ended the program with $status"
[ "$took" -ge 5 ] || fail "the program ended after ${took} s, before its grace period"
log=$(program_log)
[ "$(grep -c 'e2e tray-quit at main' <<<"$log")" -gt "$heard_before" ] || fail "main did not get tray-quit"
grep -q '\[shutdown\] the pages did not quit within 6000 ms: exiting' <<<"$log" || fail "no grace line: $log"
# The log is written out to its last line, the exit.
tail -n 1 <<<"$log" | grep -q '\[shutdown\] exit code 0$' || fail "the log does not end with the exit"
echo "ok: SIGTERM without a quitting page exits 0 after ${took} s"

# The grace covers the pet page's longest quit: 3 s for its click save and 2 s for the room channel
# before exit_app. A page that takes those 5 s ends the program itself, not the grace period.
main==app://localhost/index.html
start_companion
show_in_main /installer
record_tray_quit 'setTimeout(() => __NOLU_IPC__.invoke("exit_app"), 5000)'
graces_before=$(grep -c 'the pages did not quit within' <<<"$(program_log)" || true)
kill -TERM "$last_pid"
wait_exit "$last_pid" 11
[ "$status" = 0 ] || fail "SIGTERM ended the program with $status"
[ "$took" -ge 5 ] || fail "the program ended after ${took} s, before the page quit"
log=$(program_log)
[ "$(grep -c 'the pages did not quit within' <<<"$log" || true)" = "$graces_before" ] ||
  fail "the grace period ran out before a page that quits in 5 s: $log"
echo "ok: SIGTERM lets a page that quits in 5 s end the program (${took} s)"

# A second signal does not wait for the grace period. The pet page would quit at
# once on the first, so main shows a page that does not quit, as above.
main==app://localhost/index.html
start_companion
show_in_main /installer
kill -TERM "$last_pid"
sleep 0.5
kill -TERM "$last_pid"
wait_exit "$last_pid" 10
[ "$status" = 0 ] && [ "$took" -le 3 ] || fail "a second SIGTERM: exit $status after ${took} s"
echo "ok: a second SIGTERM exits at once"
