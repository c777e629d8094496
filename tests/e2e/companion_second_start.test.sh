# A second start hands its arguments to the running companion and ends with
# code 0: the running one passes the deep link to the pages and logs the start.
# The runtime folder is deeper than a socket address can name; a start that
# cannot use it, or that finds the name held after a failed restart, never
# runs as a second companion.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh" 9300

XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR/$(printf 'deep%.0s' {1..30})"
export XDG_RUNTIME_DIR && mkdir -m 700 -p "$XDG_RUNTIME_DIR"

# second_start [ARGS...]: a second start of the built companion; sets `status`, output in second.log.
second_start() {
  set +e
  timeout 30 "$NOLU_BIN_DIR/NoluMoxle" "$@" >"$NOLU_E2E_OUT/second.log" 2>&1
  status=$?
  set -e
}

start_companion
first=$last_pid
out=$(js "$main" 'window.links = []; __NOLU_IPC__.listen("deep-link://new-url", (e) => links.push(e.payload)).then(() => true)') ||
  fail "cannot listen: $out"

second_start 'nolu-buddy://auth/callback?x=1'
[ "$status" = 0 ] || fail "the second start ended with $status: $(tail -n 5 "$NOLU_E2E_OUT/second.log")"
! grep -q '\[startup\]' "$NOLU_E2E_OUT/second.log" || fail "the second start started a program of its own"
sleep 0.5
expect "deep link at main" "$(js "$main" 'links')" '[["nolu-buddy://auth/callback?x=1"]]'
kill -0 "$first" || fail "the running companion ended"
grep -qE "\\[INFO\\]\\[maintenance\\] second launch received pid=$first maintenance_active=false\$" <<<"$(program_log)" ||
  fail "no second-launch record"
echo "ok: second-launch record"
[ "$(xdotool search --onlyvisible --name '^Nolu Moxle$' | wc -l)" -ge 1 ] || fail "the pet window is not shown"

# A start without a link hands over too, and no link reaches the pages.
second_start
[ "$status" = 0 ] || fail "a plain second start ended with $status"
sleep 0.5
expect "no new link" "$(js "$main" 'links.length')" 1
[ "$(grep -c 'second launch received' <<<"$(program_log)")" = 2 ] || fail "the plain second start is not logged"

# A runtime folder that is a link is refused: the start ends with an error and hands nothing over.
ln -s "$XDG_RUNTIME_DIR" "$NOLU_E2E_OUT/runtime-link"
XDG_RUNTIME_DIR="$NOLU_E2E_OUT/runtime-link" second_start 'nolu-buddy://auth/callback?x=2'
[ "$status" = 1 ] || fail "a start through a linked runtime folder ended with $status"
grep -q "^\[single-instance\] not starting: cannot use the instance folder: .*runtime-link is a link" \
  "$NOLU_E2E_OUT/second.log" || fail "no clear error: $(cat "$NOLU_E2E_OUT/second.log")"
! grep -q '\[startup\]' "$NOLU_E2E_OUT/second.log" || fail "the refused start started a program"
expect "nothing handed over" "$(js "$main" 'links.length')" 1

# A restart whose new process cannot start keeps the name: the next start is still handed over.
stop_programs
program_pids=()
mkdir -p "$NOLU_E2E_OUT/copy"
cp "$NOLU_BIN_DIR/NoluMoxle" "$NOLU_E2E_OUT/copy/NoluMoxle"
NOLU_BIN_DIR="$NOLU_E2E_OUT/copy" start_companion
restarted=$last_pid
rm "$NOLU_E2E_OUT/copy/NoluMoxle"
answer=$(js "$main" '__NOLU_IPC__.invoke("plugin:process|restart").then(() => "restarted", (e) => e)')
[[ "$answer" == '"cannot start '* ]] || fail "the failed restart answered $answer"
echo "ok: failed restart reported"
kill -0 "$restarted" || fail "the companion ended after the failed restart"
second_start 'nolu-buddy://auth/callback?x=3'
[ "$status" = 0 ] || fail "the start after a failed restart ended with $status: $(tail -n 5 "$NOLU_E2E_OUT/second.log")"
! grep -q '\[startup\]' "$NOLU_E2E_OUT/second.log" || fail "the start after a failed restart ran beside the companion"
grep -qE "second launch received pid=$restarted " <<<"$(program_log)" || fail "the restarted companion got no hand-over"
echo "ok: hand-over after a failed restart"
