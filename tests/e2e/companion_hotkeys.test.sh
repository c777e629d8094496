# Global hotkeys on the test desktop: F7 fires "app-shortcut" once, also when
# held; a binding on F12 keeps F12 from the focused program; a combination
# another client holds is "occupied" and leaves shortcuts.json as it is; a
# capture silences the hotkeys; after the exit other clients can take F7.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

probe="$NOLU_BIN_DIR/nolu_key_grab_probe"
[ -x "$probe" ] || fail "no $probe: build the native tests first"
# The settings tab, in the panel window, binds the hotkeys and captures a new one.
invoke() { js '#/panel' "__NOLU_IPC__.invoke($1).catch((e) => 'rejected: ' + e)"; }
listen_shortcuts='window.got = []; Promise.all(["app-shortcut", "app-shortcuts-changed"]
  .map((name) => __NOLU_IPC__.listen(name, (e) => got.push([name, e.payload])))).then(() => true)'
# took PAGE: the events the page got since the last call.
took() { js "$1" '(() => { const seen = got; window.got = []; return seen; })()'; }
shortcuts_file() { echo "$HOME"/.config/com.fendral.nolumoxle.*/shortcuts.json; }
binding() { echo "{gameMode: {modifiers: 0, key: 118}, switchScreen: {modifiers: 0, key: 119}, togglePet: $1}"; }

start_companion
wait_for_ipc '#/panel'
expect_key_taken "$probe" F7
for page in "$main" '#/about'; do
  out=$(js "$page" "$listen_shortcuts") || fail "cannot listen in $page: $out"
done

xdotool key F7
sleep 0.5
expect "tap F7" "$(took "$main")" '[["app-shortcut","gameMode"]]'
expect "every window hears it" "$(took '#/about')" '[["app-shortcut","gameMode"]]'
xdotool keydown F7
sleep 1.5
xdotool keyup F7
sleep 0.5
expect "F7 held 1.5 s" "$(took "$main")" '[["app-shortcut","gameMode"]]'
[ ! -e "$(shortcuts_file)" ] || fail "shortcuts.json written without an apply"

# A program with the focus, which must not see the bound F12.
xev -name e2e-keys >"$NOLU_E2E_OUT/xev.log" 2>&1 &
program_pids+=($!)
xev_window=$(wait_for_window e2e-keys 10) || fail "no xev window"
expect "bind F12" "$(invoke "\"set_app_shortcuts\", {config: $(binding '{modifiers: 0, key: 123}')}")" null
sleep 0.3
expect "change announced" "$(took "$main")" \
  '[["app-shortcuts-changed",{"gameMode":{"modifiers":0,"key":118},"switchScreen":{"modifiers":0,"key":119},"togglePet":{"modifiers":0,"key":123}}]]'
grep -q '"key": 123' "$(shortcuts_file)" || fail "shortcuts.json does not hold F12"
xdotool windowactivate --sync "$xev_window"
xdotool keydown F12
sleep 1.5
xdotool keyup F12
xdotool key F11
sleep 0.5
expect "F12 held 1.5 s" "$(took "$main")" '[["app-shortcut","togglePet"]]'
grep -q 'F11' "$NOLU_E2E_OUT/xev.log" || fail "the focused program got no keys at all"
! grep -q 'F12' "$NOLU_E2E_OUT/xev.log" || fail "F12 reached the focused program"
echo "ok: F12 stayed with the companion"

# Another client holds Ctrl+Alt+K.
mkfifo "$NOLU_E2E_OUT/hold"
"$probe" hold k ctrl+alt <"$NOLU_E2E_OUT/hold" >"$NOLU_E2E_OUT/probe.log" &
program_pids+=($!)
exec 7>"$NOLU_E2E_OUT/hold"
for ((i = 0; i < 50; i++)); do grep -q held "$NOLU_E2E_OUT/probe.log" && break; sleep 0.1; done
grep -q held "$NOLU_E2E_OUT/probe.log" || fail "the other client could not take Ctrl+Alt+K"
before=$(sha256sum <"$(shortcuts_file)")
expect "taken elsewhere" "$(invoke "\"set_app_shortcuts\", {config: $(binding '{modifiers: 3, key: 75}')}")" \
  '"rejected: occupied"'
expect "file unchanged" "$(sha256sum <"$(shortcuts_file)")" "$before"
exec 7>&-

expect "capture on" "$(invoke '"set_shortcut_capture", {active: true}')" null
xdotool key F7
xdotool key F9
sleep 0.5
expect "nothing during a capture" "$(took "$main")" '[]'
expect "capture off" "$(invoke '"set_shortcut_capture", {active: false}')" null
xdotool key F7
sleep 0.5
expect "F7 after the capture" "$(took "$main")" '[["app-shortcut","gameMode"]]'

js "$main" '__NOLU_IPC__.invoke("exit_app"); true' >/dev/null || true
for ((i = 0; i < 100; i++)); do kill -0 "$last_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$last_pid" 2>/dev/null && fail "the companion did not exit"
expect "F7 free after the exit" "$("$probe" try F7 || true)" held
