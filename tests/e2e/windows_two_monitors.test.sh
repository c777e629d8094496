# test-desktop: 2 monitors
# The pet window and its auxiliary windows on two monitors: LEFT (primary,
# scale 1) and RIGHT (scale 1.25, the tray's 32 px strip at its bottom). The
# panel, the compact login and the toast on LEFT; the monitor switch, the
# insets and a dialog on RIGHT; the probe of a full-screen program on LEFT.
source "$(dirname "$0")/lib.sh"
export NOLU_TEST_SCALE="LEFT=1,RIGHT=1.25"
source "$(dirname "$0")/companion_lib.sh"

# invoke ARGS [PAGE]: a command called from PAGE (the pet page unless given), its answer or rejection.
invoke() { js "${2:-$main}" "__NOLU_IPC__.invoke($1).then((r) => r === undefined ? null : r, (e) => 'rejected: ' + e)"; }
# geometry WINDOW: "X,Y WIDTHxHEIGHT" of a window as the X server has it.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x "," y " " w "x" h}'
}
window_named() { xdotool search --onlyvisible --name "^$1\$" | head -n1; }

start_companion
companion=$last_pid
wait_for_ipc '#/panel'
main_window=$(wait_for_window "Nolu Moxle" 10)

expect "insets on LEFT" "$(invoke '"get_taskbar_insets_at_point", {payload: {x: 100, y: 100}}')" \
  '{"left":0,"top":0,"right":0,"bottom":0}'
expect "insets on RIGHT" "$(invoke '"get_taskbar_insets_at_point", {payload: {x: 2500, y: 500}}')" \
  '{"left":0,"top":0,"right":0,"bottom":32}'

# ---- on LEFT: the panel collapsed, the compact login, the pet's taskbar button
expect "panel opens" "$(invoke '"open_panel_window", {payload: {tab: "bag"}}')" null
expect "panel collapses" "$(invoke '"set_panel_window_collapsed", {payload: {collapsed: true}}' '#/panel')" null
sleep 0.5
expect "collapsed panel" "$(geometry "$(window_named 功能面板)")" "410,160 958x760"
expect "panel closes" "$(invoke '"close_panel_window"')" null

expect "compact login" "$(invoke '"open_login_window", {intent: "show", compact: true}')" null
sleep 0.5
expect "compact login window" "$(geometry "$(window_named 登录)")" "710,330 500x420"
screenshot "$NOLU_E2E_OUT/login-compact.png"
expect "login closes" "$(invoke '"close_login_window"' '#/login')" null

expect "skip taskbar" "$(invoke '"set_main_skip_taskbar", {skip: true}')" null
sleep 0.3
xprop -id "$main_window" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
  fail "no _NET_WM_STATE_SKIP_TASKBAR: $(xprop -id "$main_window" _NET_WM_STATE)"
echo "ok: skip taskbar in _NET_WM_STATE"

# ---- the switch to RIGHT
expect "switch starts" "$(invoke '"set_main_window_monitor_bounds", {payload: {x: 1920, y: 56, width: 1280, height: 1024}}')" null
expect "second switch refused" "$(invoke '"set_main_window_monitor_bounds", {payload: {x: 0, y: 0, width: 1920, height: 1080}}')" \
  '"rejected: monitor switch already in progress"'
expect "switch ends" "$(invoke '"finish_main_window_monitor_switch"')" null
sleep 0.5
expect "main on RIGHT" "$(geometry "$main_window")" "1920,56 1280x1024"
expect "main insets on RIGHT" "$(invoke '"get_main_taskbar_insets"')" '{"left":0,"top":0,"right":0,"bottom":25.6}'

# ---- the pet page's 1.5 s desktop refresh on a quiet desktop asks the X
# server nothing: the struts and the window in front are known from its events.
desktop_reads() {
  "$NOLU_BIN_DIR/nolu_x11_probe" reads "$companion" 4.5 _NET_WM_STRUT_PARTIAL _NET_WM_STRUT _NET_ACTIVE_WINDOW WM_CLASS
}
# The windows just moved: the first refresh after them reads the desktop once.
for attempt in 1 2 3; do
  reads=$(desktop_reads)
  [ "$reads" = 0 ] && break
  echo "attempt $attempt: $reads reads of struts and the active window"
done
expect "reads of struts and the active window in 4.5 s of a quiet desktop" "$reads" 0
# Nor does it send the program a message: nothing changed since it last asked.
# When the desktop changes, its three questions travel in one message, answered
# in the program's reply to it: the messages of 4.5 s that ask for the safe
# area, with the other commands they carry, and the answers to them that came
# later on their own.
refresh_messages=$(cat <<'EOF'
new Promise((resolve) => {
  const t = qt.webChannelTransport, send = t.send, onmessage = t.onmessage
  const ids = new Set(), sets = new Set()
  let later = 0
  t.send = (data) => {
    const args = JSON.parse(data).args
    const calls = typeof args[0] === 'string' ? JSON.parse(args[0]) : [args]
    const names = calls.map((call) => call[1]).sort()
    if (names.includes('get_main_desktop_safe_area')) {
      sets.add(names.join(' '))
      for (const call of calls) ids.add(call[0])
    }
    return send.call(t, data)
  }
  t.onmessage = (message) => {
    const m = JSON.parse(message.data)
    if (m.type === 1 && Array.isArray(m.args) && ids.has(m.args[1])) later += 1
    return onmessage.call(t, message)
  }
  setTimeout(() => {
    t.send = send
    t.onmessage = onmessage
    resolve({ messages: [...sets], answeredLater: later })
  }, 4500)
})
EOF
)
expect "the desktop refresh's messages on a quiet desktop" "$(js "$main" "$refresh_messages")" \
  '{"messages":[],"answeredLater":0}'
# A change of the tray's strip is answered as soon as its event has come.
tray=$(for w in $(xdotool search --class trayer); do
  xprop -id "$w" _NET_WM_STRUT_PARTIAL | grep -q '= ' && echo "$w"; done | head -n1)
[ -n "$tray" ] || fail "no tray window with a strut"
tray_strut=$(xprop -id "$tray" _NET_WM_STRUT_PARTIAL | sed 's/.*= //')
set_tray_height() { # set_tray_height PIXELS: the tray's bottom strip
  xprop -id "$tray" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL \
    "$(echo "$tray_strut" | awk -F', ' -v h="$1" '{ $4 = h; out = $1; for (i = 2; i <= NF; i++) out = out "," $i; print out }')"
}
# expect_insets_soon WHAT JSON: the insets of the pet window's monitor become JSON within 3 s.
expect_insets_soon() {
  local answer
  for _ in $(seq 1 30); do
    answer=$(invoke '"get_main_taskbar_insets"')
    [ "$answer" = "$2" ] && break
    sleep 0.1
  done
  expect "$1" "$answer" "$2"
}
# pet_gap: how far the pet's box stays above the bottom of its monitor (CSS px of the page).
pet_gap() { js "$main" 'Math.round(innerHeight - document.querySelector(".pet-dock").getBoundingClientRect().bottom)'; }
gap_before=$(pet_gap)
js "$main" "$refresh_messages" >"$NOLU_E2E_OUT/refresh_messages.json" &
listening=$!
sleep 1
set_tray_height 64
expect_insets_soon "insets with the tray's strip grown to 64 px" '{"left":0,"top":0,"right":0,"bottom":51.2}'
# The pet stood where the taller strip now is: it steps above it by itself.
for _ in $(seq 1 50); do gap=$(pet_gap); [ "$gap" -ge 51 ] && break; sleep 0.1; done
echo "figure: the pet's box $gap_before px above the monitor's bottom, $gap px after the strip grew"
[ "$gap_before" -lt 51 ] && [ "$gap" -ge 51 ] || fail "the pet did not step above the taller strip: $gap_before then $gap px"
echo "ok: the pet steps above the taller strip"
wait "$listening"
# Each message carries the three questions (with what else the page sent in that turn, such as
# the hit regions of the pet it moved), answered in the reply.
asked_after_change=$(python3 -c '
import json, sys
m = json.load(open(sys.argv[1]))
three = {"get_main_desktop_safe_area", "get_main_taskbar_insets", "plugin:window|current_monitor"}
print("asked together" if m["messages"] and all(three <= set(x.split()) for x in m["messages"]) and m["answeredLater"] == 0 else m)
' "$NOLU_E2E_OUT/refresh_messages.json")
expect "the desktop refresh's messages after the tray's strip grew" "$asked_after_change" "asked together"
set_tray_height 32
expect_insets_soon "insets with the tray's strip back at 32 px" '{"left":0,"top":0,"right":0,"bottom":25.6}'

expect "about opens" "$(invoke '"open_about_window"')" null
sleep 0.5
expect "about on RIGHT" "$(geometry "$(window_named 'About Nolu Moxle')")" "2010,118 1100x900"
screenshot "$NOLU_E2E_OUT/about-right.png"
wait_for_ipc '#/about'
expect "about closes" "$(invoke '"close_about_window"' '#/about')" null

# ---- a full-screen program on LEFT
# Another program's window; it notes each click it gets.
python3 -u -c '
import tkinter
root = tkinter.Tk(className="probeapp"); root.title("fullscreen-probe"); root.geometry("400x300+300+300")
root.bind("<ButtonPress>", lambda e: print("ButtonPress", flush=True))
root.mainloop()' >"$NOLU_E2E_OUT/clicks.log" 2>&1 &
program=$!
program_window=$(wait_for_window "fullscreen-probe" 30) || fail "the program did not show"
# expect_game_mode_soon WHAT true|false: the pet page's game mode (on by itself while a program in
# front fills its monitor) is that within 5 s.
expect_game_mode_soon() {
  local on
  for _ in $(seq 1 50); do
    on=$(js "$main" 'JSON.parse(localStorage.getItem("nolumoxle-settings") ?? "{}").gameMode === true')
    [ "$on" = "$2" ] && break
    sleep 0.1
  done
  expect "$1" "$on" "$2"
}
expect_game_mode_soon "game mode before the full-screen program" false
wmctrl -i -r "$program_window" -b add,fullscreen
wmctrl -i -a "$program_window"
expect_game_mode_soon "game mode with the full-screen program in front" true
sleep 1
area=$(invoke '"get_main_desktop_safe_area"')
probe_lines() { program_log | grep -c 'event=fullscreen_probe fullscreen=Some(true) reason=application_covers_monitor'; }
expect "safe area" "$area" \
  '{"insets":{"left":0,"top":0,"right":0,"bottom":25.6},"autoHideEdge":null,"foregroundFullscreen":false,"foregroundApplicationFullscreen":true}'
invoke '"get_main_desktop_safe_area"' >/dev/null
sleep 0.5
expect "one probe line for two calls" "$(probe_lines)" 1
program_log | grep 'event=fullscreen_probe' | tail -n1
screenshot "$NOLU_E2E_OUT/fullscreen-left.png"

# The toast layer covers LEFT, shown, on top and click-through: a click on it
# reaches the program's window below.
toast_window=$(wait_for_window Toast 10)
expect "toast over LEFT" "$(geometry "$toast_window")" "0,0 1920x1080"
wmctrl -i -r "$program_window" -b remove,fullscreen
expect_game_mode_soon "game mode once the program is in a window again" false
xdotool mousemove 500 450
sleep 0.3
xdotool click 1
sleep 1
grep -q ButtonPress "$NOLU_E2E_OUT/clicks.log" || fail "the click did not reach the window under the toast"
echo "ok: a click on the toast reached the window under it"
screenshot "$NOLU_E2E_OUT/windowed-left.png"
kill "$program"
