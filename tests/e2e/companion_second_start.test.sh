# A second start hands its arguments to the running companion and ends with
# code 0: the running one passes the deep link to the pages and logs the start.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh" 9300

start_companion
first=$last_pid
out=$(js "$main" 'window.links = []; __NOLU_IPC__.listen("deep-link://new-url", (e) => links.push(e.payload)).then(() => true)') ||
  fail "cannot listen: $out"

set +e
timeout 60 "$NOLU_BIN_DIR/NoluMoxle" 'nolu-buddy://auth/callback?x=1' >"$NOLU_E2E_OUT/second.log" 2>&1
status=$?
set -e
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
set +e
timeout 60 "$NOLU_BIN_DIR/NoluMoxle" >/dev/null 2>&1
status=$?
set -e
[ "$status" = 0 ] || fail "a plain second start ended with $status"
sleep 0.5
expect "no new link" "$(js "$main" 'links.length')" 1
[ "$(grep -c 'second launch received' <<<"$(program_log)")" = 2 ] || fail "the plain second start is not logged"
