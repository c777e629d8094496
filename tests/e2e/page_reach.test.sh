# What a page reaches past its own window: the rows with program-wide effects
# (start at login, the global keys, the menus, the stored counts) and the page
# events the pet page obeys are taken only from the windows whose pages send
# them. The toast page is refused each and nothing changes; the windows that
# really send them are let in.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

probe="$NOLU_BIN_DIR/nolu_key_grab_probe"
[ -x "$probe" ] || fail "no $probe: build the native tests first"
toast='#/toast'
environment=global-global-prod
# The test plugin sends an event as the program does.
export NOLU_TEST_BRIDGE_PROBE=1
start_companion
wait_for_ipc "$toast"
wait_for_ipc '#/panel'
wait_for_ipc '#/update'
wait_for_ipc '#/login'
wait_pet_listening
expect_key_taken "$probe" F9

# call PAGE COMMAND ARGS: the page's call, "accepted" or "refused: <error>".
call() { js "$1" "__NOLU_IPC__.invoke('$2', $3).then(() => 'accepted', (e) => 'refused: ' + e)"; }
not_allowed() { printf '"refused: command %s not allowed on window \\"%s\\""' "$1" "$2"; }
# send PAGE EVENT PAYLOAD [TARGET]: the page's emit (to every window, or to TARGET), "accepted" or "refused: <error>".
send() {
  if [ -n "${4:-}" ]; then
    js "$1" "__NOLU_IPC__.invoke('plugin:event|emit_to', {target: '$4', event: '$2', payload: $3}).then(() => 'accepted', (e) => 'refused: ' + e)"
  else
    js "$1" "__NOLU_IPC__.invoke('plugin:event|emit', {event: '$2', payload: $3}).then(() => 'accepted', (e) => 'refused: ' + e)"
  fi
}
not_from() { printf '"refused: event \\"%s\\" not allowed from window \\"%s\\""' "$1" "$2"; }
# check WHAT ACTUAL EXPECTED: as expect, but every check is made before the test fails.
problems=()
check() { [ "$2" = "$3" ] && echo "ok: $1" || problems+=("$1: got $2, expected $3"); }
report() { [ "${#problems[@]}" -eq 0 ] || fail "$(printf '%s; ' "${problems[@]}")"; }

# tray_menu OUT: opens the tray icon's menu, writes its picture to OUT and prints its size; closes it again.
tray_menu() {
  local menu id i
  menu=$(open_tray_menu | head -n 1)
  read -r id _ _ width height <<<"$menu"
  sleep 0.5
  import -window "$id" "$1"
  xdotool key Escape
  for ((i = 0; i < 50; i++)); do
    visible_windows | grep -qx "$id" || break
    sleep 0.1
  done
  echo "${width}x$height"
}

# ---- the rows ----
menu_before=$(tray_menu "$NOLU_E2E_OUT/tray-before.png")
labels=$(node -e 'const l = {}; for (const k of ["openBag", "openAtlas", "openExchange", "openRoom", "hidePet", "showPet",
  "trayOpenSettings", "dockSettings", "windowSize", "windowPassthrough", "gameMode", "windowOpacity", "restart", "quit",
  "trayTooltip"]) l[k] = "FORGED"; console.log(JSON.stringify(l))')
config='{gameMode: {modifiers: 0, key: 118}, switchScreen: {modifiers: 0, key: 119}, togglePet: {modifiers: 0, key: 121}}'

check "toast turns on start at login" "$(call "$toast" set_elevated_autostart '{enabled: true}')" \
  "$(not_allowed set_elevated_autostart toast)"
check "toast releases the global keys" "$(call "$toast" set_shortcut_capture '{active: true}')" \
  "$(not_allowed set_shortcut_capture toast)"
check "toast rebinds the global keys" "$(call "$toast" set_app_shortcuts "{config: $config}")" \
  "$(not_allowed set_app_shortcuts toast)"
check "toast relabels the menus" "$(call "$toast" sync_native_menu "{labels: $labels, petDockVisible: true}")" \
  "$(not_allowed sync_native_menu toast)"
check "toast overwrites the stored count" \
  "$(call "$toast" save_key_press_count "{count: 999999, environment: '$environment'}")" \
  "$(not_allowed save_key_press_count toast)"
check "toast overwrites the cumulative count" \
  "$(call "$toast" save_cumulative_click_count "{count: 999999, cuid: 'u-1', environment: '$environment'}")" \
  "$(not_allowed save_cumulative_click_count toast)"
sleep 0.5
check "no start-at-login entry" "$(find "$HOME/.config/autostart" -name '*.desktop' 2>/dev/null | wc -l)" 0
check "F9 still held by the program" "$("$probe" try F9 || true)" occupied
check "no shortcuts.json" "$(ls "$HOME"/.config/com.fendral.nolumoxle.*/shortcuts.json 2>/dev/null | wc -l)" 0
# The pet counts the test's own clicks and keys meanwhile, a few at most.
stored=$(js "$main" "__NOLU_IPC__.invoke('load_key_press_count', {environment: '$environment'})")
check "the stored count is the pet's own ($stored)" "$((stored < 100))" 1
check "the tray menu's size" "$(tray_menu "$NOLU_E2E_OUT/tray-after.png")" "$menu_before"
check "the tray menu's picture" \
  "$(compare -metric AE "$NOLU_E2E_OUT/tray-before.png" "$NOLU_E2E_OUT/tray-after.png" null: 2>&1 || true)" 0
report

# The windows whose pages call them are let in (each call here is then refused for its arguments).
let_in "$main set_elevated_autostart {enabled:1} invalid args \`enabled\`" \
  "#/panel set_elevated_autostart {enabled:1} invalid args \`enabled\`" \
  "#/panel set_app_shortcuts {} missing required key config" \
  "#/panel set_shortcut_capture {} missing required key active" \
  "$main sync_native_menu {} missing required key labels" \
  "$main save_key_press_count {count:1,environment:'../up'} 点击缓存环境标识无效" \
  "$main save_cumulative_click_count {} missing required key count"

# ---- the page events ----
heard='window.heard = []; Promise.all(["plim-panel-action", "plim-app-update-install-request", "plim-auth-logout"]
  .map((name) => __NOLU_IPC__.listen(name, (e) => heard.push(name)))).then(() => true)'
expect "the pet page listens" "$(js "$main" "$heard")" true
check "toast hides the pet" "$(send "$toast" plim-panel-action "{type: 'set-pet-hidden', hidden: true}")" \
  "$(not_from plim-panel-action toast)"
check "toast starts the install" "$(send "$toast" plim-app-update-install-request "{sessionId: 'forged'}")" \
  "$(not_from plim-app-update-install-request toast)"
check "toast logs the user out" "$(send "$toast" plim-auth-logout null)" "$(not_from plim-auth-logout toast)"
check "toast to the pet page alone" "$(send "$toast" plim-panel-action "{type: 'set-pet-hidden', hidden: true}" main)" \
  "$(not_from plim-panel-action toast)"
check "the about page asks for the token" \
  "$(send '#/about' plim-auth-access-token-request "{requestId: 'r-1', cuid: 'c-1', label: 'about'}")" \
  "$(not_from plim-auth-access-token-request about)"
sleep 0.5
check "the pet page heard none of them" "$(js "$main" 'JSON.stringify(heard)')" '"[]"'
check "the pet is still shown" \
  "$(js "$main" 'document.querySelector(".pet-dock")?.style.display !== "none" && !!document.querySelector(".plim-stack__face")')" true
report

# A page hears who sent an event as the program knows it: the sending window's
# label (whatever the payload says), or "" for the program's own events.
listen_senders='window.senders = []; __NOLU_IPC__.listen("e2e-sender", (e) => senders.push(JSON.stringify(e.source))).then(() => true)'
expect "the panel page listens" "$(js '#/panel' "$listen_senders")" true
expect "main sends" "$(send "$main" e2e-sender "{source: 'panel'}")" '"accepted"'
expect "toast sends to the panel" "$(send "$toast" e2e-sender "{label: 'main'}" panel)" '"accepted"'
expect "the program sends" "$(js "$main" "__NOLU_IPC__.invoke('plugin:test|emit_native', {event: 'e2e-sender', target: 'panel'})")" null
for ((i = 0; i < 50; i++)); do [ "$(js '#/panel' 'senders.length')" -ge 3 ] && break; sleep 0.1; done
expect "the senders heard" "$(js '#/panel' 'senders.join(" ")')" "$(printf '%s' '"\"main\" \"toast\" \"\""')"

# Every event whose effect reaches past its window is refused from the toast
# page, and let in from the windows that send it (sent here to no window).
while read -r event senders; do
  [ -n "$event" ] || continue
  check "$event from toast" "$(send "$toast" "$event" null nobody)" "$(not_from "$event" toast)"
  for sender in $senders; do
    page="#/$sender"
    [ "$sender" = main ] && page=$main
    check "$event from $sender" "$(send "$page" "$event" null nobody)" '"accepted"'
  done
done <<'EOF'
plim-settings-passthrough main panel
plim-settings-hover-auto-hide panel
plim-settings-always-show-chest panel
plim-settings-game-mode main panel
plim-settings-opacity main panel
plim-settings-pet-scale main panel
plim-settings-pet-scale-drag panel
plim-settings-taskbar-icon panel
plim-settings-locale panel
plim-display-switched main panel
plim-main-monitor-switch-prepare-request main panel
plim-main-monitor-switch-layout-request main panel
plim-main-monitor-switch-prepare-done main
plim-main-monitor-switch-layout-done main
plim-flush-clicks-before-logout panel
plim-flush-clicks-done main
plim-persist-clicks-before-exit main panel update
plim-persist-clicks-done main
plim-disconnect-socket-before-exit main panel update
plim-disconnect-socket-done main
plim-panel-state main
plim-panel-room-members-patch main
plim-panel-counts main
plim-panel-action panel
plim-panel-request-login panel
plim-panel-window-closed panel
plim-auth-login-success main panel login
plim-auth-logout main panel login
plim-login-overlay main panel login
plim-auth-access-token-request panel login
plim-auth-access-token-answer main
plim-app-update-install-request update
plim-app-update-install-progress main
plim-app-update-install-failed main
EOF
# The events any window sends stay open.
for event in plim-toast plim-toast-overlay plim-toast-ack plim-toast-ping plim-main-window-layout; do
  check "$event from toast" "$(send "$toast" "$event" null nobody)" '"accepted"'
done
report
