# The pet page on the test desktop: the pet is drawn and blinks; keys and
# clicks anywhere are counted, shown and saved (on SIGTERM, and every 5 s so
# that a kill loses nothing); a restart adds on; a chest opened over the
# debugging port with a token-cookie login opens at the stand-in; another
# skin chosen with real clicks in the panel's bag changes the pet.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"
# plugin:test|emit_native plays the dock menu's choice of a panel tab.
export NOLU_TEST_BRIDGE_PROBE=1

start_standin

start_companion
wait_pet_ready 0
sleep 2
screenshot "$NOLU_E2E_OUT/pet.png"
box=$(js "$main" '(() => { const r = document.querySelector(".pet-column").getBoundingClientRect(); return [Math.round(r.width), Math.round(r.height)].join("x") })()')
colours=$(distinct_colours "$NOLU_E2E_OUT/pet.png")
[ "$colours" -gt 50 ] || fail "the screen looks empty ($colours colours)"
echo "ok: the pet is drawn (pet column $box, $colours colours on screen)"

# The head's blink frame becomes the shown one within one blink period.
blinked=$(js "$main" 'new Promise((resolve) => {
  const deadline = Date.now() + 7000
  const poll = () => document.querySelector(".plim-stack__face")?.dataset.src.includes("_head_2") ? resolve(true)
    : Date.now() > deadline ? resolve(false) : setTimeout(poll, 20)
  poll()
})')
expect "the pet blinks" "$blinked" true
sleep 0.05
screenshot "$NOLU_E2E_OUT/pet-after-blink.png"

# 50 keys and 10 clicks on the desktop, away from the pet.
xdotool mousemove 40 40
for ((i = 0; i < 50; i++)); do xdotool key --delay 0 x; done
for ((i = 0; i < 10; i++)); do xdotool click 1; done
wait_count 60
screenshot "$NOLU_E2E_OUT/pet-60.png"
echo "ok: 50 keys and 10 clicks show 60"

kill -TERM "$last_pid"
for ((i = 0; i < 100; i++)); do kill -0 "$last_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$last_pid" 2>/dev/null && fail "the program still runs 10 s after SIGTERM"
expect "key-press file after SIGTERM" "$(stored_count)" 60

# A restart reads the file and adds on; a kill 7 s after the last key loses nothing.
start_companion
wait_pet_ready 60
for ((i = 0; i < 5; i++)); do xdotool key --delay 0 y; done
wait_count 65
sleep 7
kill -9 "$last_pid"
wait "$last_pid" 2>/dev/null || true
expect "key-press file after kill -9" "$(stored_count)" 65

start_companion
wait_pet_ready 65
echo "ok: restarts hydrate and add on; kill -9 after 7 s lost nothing"

# A chest opened over the debugging port, logged in through the token cookie.
bob_token=$(node -e '
  const origin = process.argv[1]
  ;(async () => {
    const accounts = await (await fetch(origin + "/__standin/auth-accounts")).json()
    const bob = accounts.find((a) => a.cuid === "cuid-bob")
    const post = (path, body, headers = {}) => fetch(origin + path, { method: "POST", headers: { "Content-Type": "application/json", ...headers }, body: JSON.stringify(body) }).then((r) => r.json())
    const login = await post("/api/auth/login", { cuid: bob.cuid, accessToken: bob.accessToken, playerId: 0, serverId: "0" })
    await fetch(origin + "/api/frontend/user/me", { headers: { Authorization: "Bearer " + login.data.token } })
    await post("/__standin/user", { cuid: "cuid-bob", total_click_count: 1500 })
    await post("/__standin/bag", { cuid: "cuid-bob", items: [{ asset_id: 1501001, quantity: 1 }, { asset_id: 1501002, quantity: 1 }] })
    const worn = await fetch(origin + "/api/frontend/user/me/appearance", {
      method: "PUT",
      headers: { "Content-Type": "application/json", Authorization: "Bearer " + login.data.token },
      body: JSON.stringify({ character_asset_id: 1501001, accessory_asset_id: 0, emote_asset_ids: [] }),
    }).then((r) => r.json())
    if (worn.code !== 0) throw new Error("wearing the first skin: " + JSON.stringify(worn))
    console.log(login.data.token)
  })()' "$standin")
[ -n "$bob_token" ] || fail "no login at the stand-in"
expiry=$(($(date +%s) + 6 * 86400))
js "$main" "document.cookie = 'fendral_infoToken=$bob_token; path=/'; document.cookie = 'fendral_lastLoginTime=$expiry; path=/'; location.reload(); true" >/dev/null || true
sleep 1
wait_for_ipc "$main"
# Server 1500 plus the 65 counted here.
wait_count 1565
# Clicks the left chest once it may open, then waits for the reward (shown for 3 s) in the same
# evaluation, which gives the popup's box on the desktop once it has dropped in (0.7 s). The screen is taken
# over and over from before the click until the popup has gone: on a busy machine one screenshot
# can take most of the popup's 3 s.
frames=$NOLU_E2E_OUT/chest-frames
mkdir -p "$frames"
(for ((f = 0; f < 200; f++)); do
  [ -e "$frames/stop" ] && break
  screenshot "$frames/$f.png" 2>/dev/null
done) &
shooter=$!
opened=$(js "$main" 'new Promise((resolve) => {
  const deadline = Date.now() + 15000
  const box = () => { const r = document.querySelector(".chest-reward-popup .cdm-group").getBoundingClientRect()
    return `${Math.round(r.width)}x${Math.round(r.height)}+${Math.round(r.left + screenX)}+${Math.round(r.top + screenY)}` }
  const reward = () => document.querySelector(".chest-reward-popup img.cdm-prize")
    ? setTimeout(() => resolve("reward shown " + box()), 800) : Date.now() > deadline ? resolve("no reward") : setTimeout(reward, 50)
  const poll = () => {
    const button = document.querySelector(".reward-anchor--left .reward-btn:not([disabled])")
    if (button) { button.click(); return reward() }
    if (Date.now() > deadline) return resolve("no chest button")
    setTimeout(poll, 200)
  }
  poll()
})' | tr -d '"')
[[ "$opened" == "reward shown "* ]] || { touch "$frames/stop"; wait "$shooter"; fail "the chest opening: $opened"; }
echo "ok: the chest opening"
popup_box=${opened#reward shown }
for ((i = 0; i < 100; i++)); do
  [ "$(js "$main" '!document.querySelector(".chest-reward-popup img.cdm-prize")')" = true ] && break
  sleep 0.1
done
touch "$frames/stop"
wait "$shooter"
# The popup shows on the desktop: in a frame taken while it was up, its box (plain desktop before) holds many colours.
colours=0
for frame in "$frames"/*.png; do
  got=$(distinct_colours "$frame" "$popup_box")
  ((got > colours)) && colours=$got && cp "$frame" "$NOLU_E2E_OUT/pet-chest.png"
done
rm -rf "$frames"
[ "$colours" -gt 40 ] || fail "the reward popup does not show on the desktop ($colours colours in $popup_box)"
echo "ok: the reward popup shows on the desktop ($colours colours in $popup_box)"
wait_count 565
node -e '
  fetch(process.argv[1] + "/__standin/requests").then((r) => r.json()).then((log) => {
    const opens = log.filter((r) => r.path === "/api/frontend/chests/open" && r.headers.origin === "app://localhost")
    if (opens.length !== 1 || opens[0].body.place !== "left" || opens[0].body.click_num !== 1565) {
      console.error("chest openings at the stand-in: " + JSON.stringify(opens.map((r) => r.body))); process.exit(1)
    }
  })' "$standin" || fail "the chest did not open at the stand-in"
echo "ok: a chest opened at the stand-in"

# Another skin chosen in the panel's bag: the pet on the desktop changes.
body_src() { js "$main" 'document.querySelector(".plim-stack__base")?.dataset.src ?? ""'; }
for ((i = 0; i < 50; i++)); do [[ "$(body_src)" == *role_1501_1001_body* ]] && break; sleep 0.2; done
[[ "$(body_src)" == *role_1501_1001_body* ]] || fail "the pet does not wear the first skin: $(body_src)"
screenshot "$NOLU_E2E_OUT/pet-skin-before.png"
js "$main" "(__NOLU_IPC__.invoke('plugin:test|emit_native', {event: 'dock-open-panel', payload: 'bag'}), true)" >/dev/null
wait_panel_shown bag
click_panel '.bag-tab .type-tabs__tab[data-index="1"]'
tile='.atlas-item[data-asset-id="1501002"] .atlas-item__tile'
for ((i = 0; i < 50; i++)); do [ "$(js "$panel" "!!document.querySelector('$tile')")" = true ] && break; sleep 0.2; done
screenshot "$NOLU_E2E_OUT/panel-bag-skins.png"
click_panel "$tile"
for ((i = 0; i < 75; i++)); do [[ "$(body_src)" == *role_1501_1002_body* ]] && break; sleep 0.2; done
[[ "$(body_src)" == *role_1501_1002_body* ]] || fail "the pet did not change its skin: $(body_src)"
click_panel '.panel-close'
wait_panel_hidden
sleep 0.5
screenshot "$NOLU_E2E_OUT/pet-skin-after.png"
echo "ok: the skin chosen in the bag shows on the pet"
