# Two companions in one room: each runs on a test desktop of its own with
# its own home and runtime folder (else the second start would hand over to
# the first), both against one stand-in. Two accounts log in through the
# token cookie over the debugging port; the first creates a room from its
# panel's room tab, the second types its number there and joins. Each pet
# page then draws the other member's pet, each panel lists both members, and
# 30 keys on the first desktop reach that account's total within 40 s.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"
# plugin:test|emit_native plays the dock menu's choice of a panel tab.
export NOLU_TEST_BRIDGE_PROBE=1

start_standin
root=$(cd "$e2e_dir/../.." && pwd)

# Ann creates the room, Bob joins it: "token id" per line, then the room.
mapfile -t setup < <(node -e '
  const origin = process.argv[1]
  const call = async (path, body, token) => (await fetch(origin + path, {
    method: body === undefined ? "GET" : "POST",
    headers: { "Content-Type": "application/json", ...(token ? { Authorization: "Bearer " + token } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  })).json()
  ;(async () => {
    const accounts = await call("/__standin/auth-accounts")
    const login = async (cuid) => {
      const account = accounts.find((a) => a.cuid === cuid)
      const player = account.players[0] ?? { playerId: 0, serverId: "0" }
      const token = (await call("/api/auth/login", { cuid, accessToken: account.accessToken, ...player })).data.token
      return { token, id: (await call("/api/frontend/user/me", undefined, token)).data.id }
    }
    const ann = await login("cuid-ann")
    const bob = await login("cuid-bob")
    console.log(`${ann.token} ${ann.id}`)
    console.log(`${bob.token} ${bob.id}`)
  })()' "$standin")
read -r ann_token ann_id <<<"${setup[0]}"
read -r bob_token bob_id <<<"${setup[1]}"
[ -n "$bob_id" ] || fail "no accounts at the stand-in"
expiry=$(($(date +%s) + 6 * 86400))
log_in_page() { # PORT TOKEN
  node --experimental-websocket "$e2e_dir/cdp.mjs" "$1" "$main" \
    "document.cookie = 'fendral_infoToken=$2; path=/'; document.cookie = 'fendral_lastLoginTime=$expiry; path=/'; location.reload(); true" >/dev/null || true
}

# The first companion, on this desktop.
start_companion
log_in_page "$port" "$ann_token"
sleep 1
wait_for_ipc "$main"

# The second companion, on a desktop of its own, until the stop file appears.
port2=$(free_port)
second=$NOLU_E2E_OUT/second
mkdir -p "$second/home"
runtime2=$(mktemp -d /tmp/nolu-e2e2.XXXXXX)
cat >"$second/run.sh" <<'EOF'
echo "$DISPLAY" >"$SECOND/display"
"$NOLU_BIN_DIR/NoluMoxle" >"$SECOND/NoluMoxle.log" 2>&1 &
pid=$!
while [ ! -f "$SECOND/stop" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
EOF
SECOND=$second HOME=$second/home XDG_RUNTIME_DIR=$runtime2 NOLU_REMOTE_DEBUGGING_PORT=$port2 \
  "$root/scripts/test-desktop.sh" bash "$second/run.sh" >"$second/desktop.log" 2>&1 &
second_pid=$!
stop_second() {
  touch "$second/stop"
  wait "$second_pid" 2>/dev/null || true
  rm -rf "$runtime2"
  stop_programs
}
trap stop_second EXIT
js2() { node --experimental-websocket "$e2e_dir/cdp.mjs" "$port2" "$1" "$2"; }
for ((i = 0; i < 150; i++)); do
  [ "$(js2 "$main" 'typeof __NOLU_IPC__ !== "undefined" && __NOLU_IPC__.ready.then(() => true)' 2>/dev/null)" = true ] && break
  sleep 0.2
done
[ "$i" -lt 150 ] || fail "the second companion's pet page did not come up: $(cat "$second/desktop.log")"
log_in_page "$port2" "$bob_token"
sleep 1

# The room tab of each panel: Ann creates the room, Bob types its number and joins.
panel='#/panel'
poll_js() { # RUN TARGET SCRIPT WANT WHAT
  local i
  for ((i = 0; i < 150; i++)); do
    [ "$("$1" "$2" "$3" 2>/dev/null)" = "$4" ] && return 0
    sleep 0.2
  done
  fail "$5: $("$1" "$2" "$3" 2>&1)"
}
open_room_tab() { # RUN
  "$1" "$main" "(__NOLU_IPC__.invoke('plugin:test|emit_native', {event: 'dock-open-panel', payload: 'room'}), true)" >/dev/null
  poll_js "$1" "$panel" "document.querySelector('.panel-frame')?.dataset.activeTab ?? ''" '"room"' "the panel's room tab"
}
open_room_tab js
poll_js js "$panel" "document.querySelector('.room-tab__create')?.disabled" false "create room enabled"
js "$panel" "document.querySelector('.room-tab__create').click(); true" >/dev/null
poll_js js "$panel" "/^[0-9]+$/.test(document.querySelector('.room-tab__id-value')?.textContent ?? '')" true "Ann's panel shows the new room's number"
room=$(js "$panel" "document.querySelector('.room-tab__id-value').textContent" | tr -d '"')
echo "ok: Ann created room $room from her panel"
open_room_tab js2
poll_js js2 "$panel" "document.querySelector('.room-tab__join-btn')?.disabled" false "join enabled"
js2 "$panel" "(() => { const input = document.querySelector('.room-tab__input input') ?? document.querySelector('input.room-tab__input'); input.value = '$room'; input.dispatchEvent(new Event('input')); return true })()" >/dev/null
js2 "$panel" "document.querySelector('.room-tab__join-btn').click(); true" >/dev/null
poll_js js2 "$panel" "document.querySelector('.room-tab__id-value')?.textContent ?? ''" "\"$room\"" "Bob's panel shows the room he joined"
members_script="[...document.querySelectorAll('.room-member')].map((row) => row.dataset.memberId).sort().join(',')"
want_members=\"$(printf '%s\n' "$ann_id" "$bob_id" | LC_ALL=C sort | paste -sd,)\"
poll_js js "$panel" "$members_script" "$want_members" "Ann's panel lists both members"
poll_js js2 "$panel" "$members_script" "$want_members" "Bob's panel lists both members"
echo "ok: both panels list both members"
js "$main" "__NOLU_IPC__.invoke('close_panel_window').then(() => true, () => true)" >/dev/null
js2 "$main" "__NOLU_IPC__.invoke('close_panel_window').then(() => true, () => true)" >/dev/null

# shows_member RUN ID: whether that page shows the member's pet, placed.
shows_member() { "$1" "$main" "!!document.querySelector('.room-plim-shell[data-room-plim-id=\"$2\"][data-room-plim-positioned=\"true\"]')"; }
wait_shows() { # RUN ID WHAT
  local i
  for ((i = 0; i < 150; i++)); do
    [ "$(shows_member "$1" "$2" 2>/dev/null)" = true ] && { echo "ok: $3"; return 0; }
    sleep 0.2
  done
  fail "$3: not shown"
}
wait_shows js "$bob_id" "the first desktop shows Bob's pet"
wait_shows js2 "$ann_id" "the second desktop shows Ann's pet"
# The about window opens at every start; closed, it leaves the pets in sight.
wmctrl -c "About Nolu Moxle" || true
DISPLAY=$(cat "$second/display") wmctrl -c "About Nolu Moxle" || true
sleep 1
screenshot "$NOLU_E2E_OUT/desktop1.png"
DISPLAY=$(cat "$second/display") import -window root "$NOLU_E2E_OUT/desktop2.png"
echo "ok: screenshots desktop1.png, desktop2.png"

# 30 keys on the first desktop reach Ann's total within 40 s (a report goes every 30 s).
xdotool mousemove 40 40
for ((i = 0; i < 30; i++)); do xdotool key --delay 0 x; done
total() { node -e 'fetch(process.argv[1] + "/__standin/rooms").then((r) => r.json()).then((s) => console.log(s.users.find((u) => u.id === Number(process.argv[2]))?.total_click_count ?? -1))' "$standin" "$ann_id"; }
deadline=$(($(date +%s) + 40))
while [ "$(date +%s)" -lt "$deadline" ] && [ "$(total)" != 30 ]; do sleep 0.5; done
expect "Ann's total at the stand-in" "$(total)" 30

# A real press-and-drag of Bob's pet on Ann's desktop: the native side routes the press with Bob's
# id, and his pet moves as far as the pointer did.
pet=$(wait_for_window "Nolu Moxle" 5) || fail "no pet window"
eval "$(xdotool getwindowgeometry --shell "$pet")"
member_box() {
  js "$main" "(() => { const r = document.querySelector('.room-plim-shell[data-room-plim-id=\"$bob_id\"]')?.getBoundingClientRect()
    return r ? [r.left, r.top, r.width, r.height].map(Math.round).join(' ') : 'none' })()" | tr -d '"'
}
out=$(js "$main" 'window.routed = []
  __NOLU_IPC__.listen("mouse-button", (e) => routed.push(e.payload.action + ":" + (e.payload.memberId ?? "none"))).then(() => true)')
[ "$out" = true ] || fail "cannot listen in Ann's pet page: $out"
read -r left top width height <<<"$(member_box)"
[ "$left" != none ] || fail "Bob's pet is not drawn on Ann's desktop"
cx=$((X + left + width / 2)) cy=$((Y + top + height / 2))
# Towards the middle of the screen, so that no edge stops the pet.
step=$([ "$cx" -gt 960 ] && echo -150 || echo 150)
xdotool mousemove "$cx" "$cy"
sleep 0.5
xdotool mousedown 1
for i in 1 2 3 4 5; do
  xdotool mousemove $((cx + step * i / 5)) "$cy"
  sleep 0.1
done
xdotool mouseup 1
sleep 1
read -r moved_left moved_top _ _ <<<"$(member_box)"
expect "the press on Bob's pet is routed with his id" "$(js "$main" 'routed[0] ?? "none"')" "\"press:$bob_id\""
expect "Bob's pet moved with the pointer" "$((moved_left - left)) $((moved_top - top))" "$step 0"
screenshot "$NOLU_E2E_OUT/member-dragged.png"
echo "ok: a real drag of Bob's pet on Ann's desktop moves it by $step"
