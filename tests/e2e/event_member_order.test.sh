# The pages receive each native event's members in the order the program
# writes them, not sorted by name: a click the input hook sees
# ("global-clap-mouse"), a click on the pet through the native input
# overlay ("mouse-button"), a gamepad press ("gamepad-button-press") and the
# update detail ("plim-app-update-available"), and an event a page sends to
# the pages. The page's listener keeps the
# text of each payload as it holds it (JSON.stringify keeps the members' order).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

pad="$NOLU_E2E_OUT/pad"
: >"$pad"
NOLU_TEST_VIRTUAL_GAMEPAD=$pad start_companion
pet=$(wait_for_window "Nolu Moxle" 5) || fail "no pet window"
# A page without the pet leaves the window's regions to this test.
show_in_main /installer
expect "the whole window drawn" "$(js "$main" '__NOLU_IPC__.invoke("set_main_window_frame", {frame: null})')" null
sleep 1
eval "$(xdotool getwindowgeometry --shell "$pet")"
region="{left: 150, top: 150, width: 100, height: 100}"
expect "regions set" "$(js "$main" "__NOLU_IPC__.invoke('set_main_force_cursor_ignore', {enabled: true})
  .then(() => __NOLU_IPC__.invoke('set_main_hit_region', {payload: {regions: [$region], inputRegions: [$region],
    nativeInput: true, updateNativeInput: true}})).then(() => true)")" true

expect "listening" "$(js "$main" 'window.texts = []; Promise.all(["global-clap-mouse", "mouse-button",
  "gamepad-button-press", "plim-app-update-available", "nolu-member-order"]
  .map((name) => __NOLU_IPC__.listen(name, (e) => texts.push(name + " " + JSON.stringify(e.payload))))).then(() => true)')" true
# texts_of NAME: the payload texts of that event, one a line.
texts_of() {
  js "$main" "texts.filter((t) => t.startsWith('$1 ')).map((t) => t.slice('$1 '.length)).join('\\n')" |
    node -e 'process.stdin.on("data", (d) => process.stdout.write(JSON.parse(d)))'
}
# The pad is seen within a second of its arrival.
sleep 1.2

# Beside the pet (the window lets it through) and on it.
xdotool mousemove $((X + 20)) $((Y + 20)) click 1
xdotool mousemove $((X + 200)) $((Y + 200)) click 1
sleep 0.7
expect "the input hook's click" "$(texts_of global-clap-mouse)" '{"button":"left","action":"press"}'
expect "the overlay's click" "$(texts_of mouse-button)" \
  '{"button":"left","action":"press"}
{"button":"left","action":"release"}'

echo "button a 1" >>"$pad"
sleep 0.3
echo "button a 0" >>"$pad"
sleep 0.5
expect "the gamepad's press" "$(texts_of gamepad-button-press)" '{"deviceId":0,"button":"a"}'

detail='{"currentVersion":"1.0.0","newVersion":"1.0.5","notes":"Better pets","notesByLocale":{"de":"Bessere","zh":"更好"},"installerUrl":"https://example.invalid/setup.exe","requiresManualDownload":true}'
# Given to the program with the members in another order: the program writes them in its own.
expect "update window opened" "$(js "$main" "__NOLU_IPC__.invoke('open_update_window', {detail: {requiresManualDownload: true,
  installerUrl: 'https://example.invalid/setup.exe', notesByLocale: {zh: '更好', de: 'Bessere'}, notes: 'Better pets',
  newVersion: '1.0.5', currentVersion: '1.0.0'}})")" true
for ((i = 0; i < 50; i++)); do [ -n "$(texts_of plim-app-update-available)" ] && break; sleep 0.1; done
expect "the update detail" "$(texts_of plim-app-update-available)" "$detail"

# What a page emits reaches the pages with its members in the page's own order.
expect "emitted" "$(js "$main" "(__NOLU_IPC__.emit('nolu-member-order', {zeta: 1, alpha: {b: 2, a: 1}}), true)")" true
for ((i = 0; i < 50; i++)); do [ -n "$(texts_of nolu-member-order)" ] && break; sleep 0.1; done
expect "a page's event" "$(texts_of nolu-member-order)" '{"zeta":1,"alpha":{"b":2,"a":1}}'
