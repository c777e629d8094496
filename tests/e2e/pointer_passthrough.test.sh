# The pet window lets the pointer through where it draws nothing: a click
# there reaches the window below, one on the pet reaches `main` through the
# native input overlay; the override cursor and page death. The pet page is
# not needed: the regions are set over the debugging port on another page.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"
probe="$NOLU_BIN_DIR/nolu_x11_probe"
[ -x "$probe" ] || fail "no $probe (build it)"

pet_page=$main
# The pet page lays its window out and declares its own regions: a page without the pet leaves
# both to this test, once the window has settled.
leave_pet_page() {
  main=$pet_page
  wait_for_ipc "$main"
  show_in_main /installer
  # The pet page asks, as it goes, for all of the window to be drawn again; a page that goes on
  # a loaded machine may not get that sent: ask here too.
  expect "the whole window drawn" "$(js "$main" '__NOLU_IPC__.invoke("set_main_window_frame", {frame: null})')" null
  sleep 1
}
start_companion
pet=$(wait_for_window "Nolu Moxle" 5) || fail "no pet window"
leave_pet_page
eval "$(xdotool getwindowgeometry --shell "$pet")"
pet_x=$X pet_y=$Y
echo "pet window at $pet_x,$pet_y ${WIDTH}x$HEIGHT"

# A click-recording window under the pet, covering the pet's square and its surroundings.
"$probe" window Below $((pet_x - 100)) $((pet_y - 50)) 600 500 cursor=left_ptr >"$NOLU_E2E_OUT/below.log" &
program_pids+=($!)
for ((i = 0; i < 50; i++)); do grep -q ready "$NOLU_E2E_OUT/below.log" && break; sleep 0.1; done
below=$(wait_for_window Below 5) || fail "no window below"
xdotool windowraise "$pet"
sleep 0.5
presses_below() { grep -c '^press' "$NOLU_E2E_OUT/below.log" || true; }

# The pet: a 100 x 100 square at 150,150 of the page (the page is at the window's origin).
region="{left: 150, top: 150, width: 100, height: 100}"
# on X Y / off X Y: screen points on the pet, and on the pet window's transparent part.
on() { echo $((pet_x + 150 + $1)) $((pet_y + 150 + $2)); }
off() { echo $((pet_x + $1)) $((pet_y + $2)); }
set_regions() {
  local out
  out=$(js "$main" "__NOLU_IPC__.invoke('set_main_force_cursor_ignore', {enabled: true})
    .then(() => __NOLU_IPC__.invoke('set_main_hit_region', {payload: {regions: [$region], inputRegions: [$region],
      nativeInput: true, updateNativeInput: true}})).then(() => true)") || fail "cannot set the regions: $out"
  expect "regions set" "$out" true
}
set_regions
out=$(js "$main" 'window.got = []; Promise.all(["mouse-button", "global-clap-mouse", "mouse-move"]
  .map((name) => __NOLU_IPC__.listen(name, (e) => got.push([name, e.payload])))).then(() => true)')
expect "listening" "$out" true
sleep 0.5
presses='got.filter(([n, p]) => n === "global-clap-mouse" || (n === "mouse-button" && p.action === "press")).map(([n]) => n)'
count() { js "$main" "$presses.filter((n) => n === '$1').length"; }

xdotool mousemove $(off 20 20) click 1
xdotool mousemove $(on 50 50) click 1
sleep 0.7
expect "beside the pet: the window below got it" "$(presses_below)" 1
expect "on the pet: main got it" "$(js "$main" "$presses")" '["global-clap-mouse","mouse-button"]'
screenshot "$NOLU_E2E_OUT/passthrough.png"

# What the page draws outside its regions still shows (the compositor blends the window whole,
# only its input is cut), and a click there still reaches the window below.
js "$main" 'const d = document.createElement("div"); d.id = "drawn-outside"
  d.style.cssText = "position:fixed;left:20px;top:20px;width:40px;height:40px;background:#ff00ff;z-index:2147483647"
  document.body.append(d); true' >/dev/null
pixel_outside() { convert "$1" -crop "1x1+$((pet_x + 40))+$((pet_y + 40))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }
for ((i = 0; i < 50; i++)); do
  screenshot "$NOLU_E2E_OUT/drawn_outside.png"
  [ "$(pixel_outside "$NOLU_E2E_OUT/drawn_outside.png")" = "#FF00FF" ] && break
  sleep 0.2
done
expect "drawn outside the regions: visible" "$(pixel_outside "$NOLU_E2E_OUT/drawn_outside.png")" "#FF00FF"
xdotool mousemove $(off 40 40) click 1
sleep 0.7
expect "drawn outside the regions: a click goes below" "$(presses_below)" 2
js "$main" 'document.getElementById("drawn-outside").remove(); true' >/dev/null

# Without a compositor the transparent window would show black where nothing is drawn: its bounding
# shape is cut instead, and made whole again when a compositor comes back.
window_shaped() { xwininfo -id "$pet" -shape | grep -q "No window shape defined" && echo no || echo yes; }
wait_shaped() {
  for ((i = 0; i < 50; i++)); do [ "$(window_shaped)" = "$1" ] && break; sleep 0.1; done
  window_shaped
}
expect "with a compositor the window's bounding shape is whole" "$(window_shaped)" no
compositor=
for p in $(pgrep -x xcompmgr); do
  tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && compositor=$p
done
[ -n "$compositor" ] || fail "no compositor on the test desktop"
kill "$compositor"
expect "the compositor gone: the bounding shape is cut" "$(wait_shaped yes)" yes
xcompmgr >"$NOLU_E2E_OUT/xcompmgr.log" 2>&1 &
program_pids+=($!)
expect "a compositor back: the bounding shape is whole again" "$(wait_shaped no)" no

js "$main" 'got.length = 0' >/dev/null
for ((i = 0; i < 20; i++)); do
  xdotool mousemove $(on $((10 + i * 4)) 20) click 1
  xdotool mousemove $(off $((10 + i * 8)) 360) click 1
done
sleep 1
expect "20 on the pet" "$(count mouse-button)" 20
expect "20 off the pet" "$(count global-clap-mouse)" 20
expect "the window below took the 20 off the pet" "$(presses_below)" 22

# A press on the pet released outside it is still reported (the overlay holds the pointer).
js "$main" 'got.length = 0' >/dev/null
xdotool mousemove $(on 50 50) mousedown 1
xdotool mousemove $(on 80 80)
xdotool mousemove $(off 380 390)
xdotool mouseup 1
sleep 0.7
expect "a press released outside" \
  "$(js "$main" 'got.filter(([n]) => n === "mouse-button").map(([, p]) => p.action)')" '["press","release"]'
# While held, the moves outside the pet still arrive: the page drags the pet with them.
expect "the drag's moves arrive" \
  "$(js "$main" "got.some(([n, p]) => n === 'mouse-move' && p.x === $((pet_x + 380)) && p.y === $((pet_y + 390)))")" true

# Another window raised over the pet, then the pet raised again: the overlay follows it.
xdotool windowraise "$below"
sleep 0.5
xdotool windowraise "$pet"
sleep 0.7
js "$main" 'got.length = 0' >/dev/null
xdotool mousemove $(on 60 60) click 1
sleep 0.7
expect "after raising the pet it still takes clicks" "$(count mouse-button)" 1
expect "and the window below did not get that one" "$(presses_below)" 22

# await WHAT EXPECTED COMMAND...: the command prints EXPECTED within 10 s.
await() {
  local what=$1 expected=$2 i out; shift 2
  for ((i = 0; i < 100; i++)); do
    out=$("$@") || true
    [ "$out" = "$expected" ] && break
    sleep 0.1
  done
  expect "$what" "$out" "$expected"
}
map_state() { xwininfo -id "$1" | sed -n 's/^ *Map State: //p'; }
overlay_state() { map_state "$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "DesktopPlimInput".*/\1/p' | head -n1)"; }
presses_in() { grep -c '^press' "$NOLU_E2E_OUT/$1.log" || true; }
start_probe() { # start_probe NAME X Y WIDTH HEIGHT [OPTIONS...]: a click-recording window, its log NAME.log
  local name=$1 i
  "$probe" window "$@" >"$NOLU_E2E_OUT/$name.log" &
  program_pids+=($!)
  probe_pid=$!
  for ((i = 0; i < 100; i++)); do grep -q ready "$NOLU_E2E_OUT/$name.log" && break; sleep 0.1; done
  wait_for_window "$name" 10 >/dev/null || fail "no window $name"
}
# A spot the page draws on the pet, to see it shown.
js "$main" '{ const d = document.createElement("div"); d.id = "drawn-pet"
  d.style.cssText = "position:fixed;left:160px;top:160px;width:30px;height:30px;background:#ff00ff;z-index:2147483647"
  document.body.append(d) } true' >/dev/null
pet_pixel() { screenshot "$NOLU_E2E_OUT/pet-pixel.png"; convert "$NOLU_E2E_OUT/pet-pixel.png" -crop "1x1+$((pet_x + 175))+$((pet_y + 175))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }
await "the drawn pet shows" "#FF00FF" pet_pixel

# On another workspace the pet is still there: drawn, a click beside it reaches the window
# opened there, one on it reaches the pet.
wmctrl -s 1
await "on the second workspace" 1 sh -c "xprop -root _NET_CURRENT_DESKTOP | sed 's/.*= //'"
start_probe Second $((pet_x - 100)) $((pet_y - 50)) 600 500
expect "the pet window on the second workspace" "$(map_state "$pet")" IsViewable
await "the pet drawn on the second workspace" "#FF00FF" pet_pixel
js "$main" 'got.length = 0' >/dev/null
xdotool mousemove $(off 20 20) click 1
xdotool mousemove $(on 50 50) click 1
await "beside the pet: the window of the second workspace got it" 1 presses_in Second
await "on the pet: main got it" 1 count mouse-button
kill "$probe_pid"
wmctrl -s 0
await "back on the first workspace" 0 sh -c "xprop -root _NET_CURRENT_DESKTOP | sed 's/.*= //'"
# Moved to one workspace by the window manager, the pet is put back on every one.
xprop -spy -id "$pet" _NET_WM_DESKTOP >"$NOLU_E2E_OUT/pet-desktop.log" &
program_pids+=($!)
spy_pid=$!
await "the pet on every workspace" 1 sh -c "grep -c '= 4294967295$' '$NOLU_E2E_OUT/pet-desktop.log'"
seen_before=$(wc -l <"$NOLU_E2E_OUT/pet-desktop.log")
xdotool set_desktop_for_window "$pet" 2
# Put back: the property changed twice since (the spy may read both changes after the second, when
# the program is quick) or was seen on the third workspace, and it is on every workspace now.
put_back() {
  local log="$NOLU_E2E_OUT/pet-desktop.log"
  { grep -q '= 2$' "$log" || [ "$(wc -l <"$log")" -ge $((seen_before + 2)) ]; } && tail -n1 "$log" | sed 's/.*= //'
}
await "moved to the third workspace, the pet is put back on every workspace" 4294967295 put_back
kill "$spy_pid"
await "and shown" IsViewable map_state "$pet"

# "Show desktop" hides the pet: the overlay goes with it, and clicks where the pet stood reach the
# desktop's window and count as clicks elsewhere; shown again, the pet takes its clicks again.
start_probe Desk $((pet_x + 100)) $((pet_y + 100)) 400 400 desktop
desk_pid=$probe_pid
wmctrl -k on
await "the pet hidden by show desktop" IsUnMapped map_state "$pet"
await "the overlay hidden with it" IsUnMapped overlay_state
js "$main" 'got.length = 0' >/dev/null
for i in 1 2 3; do xdotool mousemove $(on $((20 * i)) 50) click 1; done
await "where the pet stood: the desktop's window got the clicks" 3 presses_in Desk
await "counted as clicks elsewhere" 3 count global-clap-mouse
expect "none on the pet" "$(count mouse-button)" 0
wmctrl -k off
await "the pet shown again" IsViewable map_state "$pet"
await "the overlay shown again" IsViewable overlay_state
js "$main" 'got.length = 0' >/dev/null
xdotool mousemove $(on 60 60) click 1
await "the shown pet takes its click" 1 count mouse-button
expect "the desktop's window did not get it" "$(presses_in Desk)" 3
kill "$desk_pid"

# Another program's always-on-top window over the right half of the pet takes the clicks there,
# and the companion counts each as a click elsewhere; beside it the pet takes its click (the window
# manager puts the window's frame at the place asked for, so its inside lies lower).
start_probe Topmost $((pet_x + 200)) $((pet_y + 160)) 200 120 above
top_window=$(wait_for_window Topmost 5)
# A busy window manager now and then places the new window itself, over the pet's left half too: it
# is moved to where the checks need it.
top_in_place() {
  eval "$(xdotool getwindowgeometry --shell "$top_window" | sed 's/^/top_/')"
  ((top_X >= pet_x + 200 && top_X < pet_x + 205 && top_Y >= pet_y + 160 && top_Y < pet_y + 240))
}
for ((i = 0; i < 50; i++)); do
  top_in_place && break
  ((i % 10)) || xdotool windowmove "$top_window" $((pet_x + 200)) $((pet_y + 160))
  sleep 0.1
done
top_in_place || fail "the topmost window lies at $top_X,$top_Y, not over the pet's right half"
js "$main" 'got.length = 0' >/dev/null
for ((i = 0; i < 10; i++)); do xdotool mousemove $((top_X + 5 + i * 4)) $((top_Y + 5)) click 1; done
await "the topmost window over the pet got the 10 clicks" 10 presses_in Topmost
await "10 clicks elsewhere" 10 count global-clap-mouse
expect "none on the pet" "$(count mouse-button)" 0
xdotool mousemove $(on 10 50) click 1
# What took the click instead, should the pet not.
beside=$(await "beside the topmost window the pet takes the click" 1 count mouse-button 2>&1) ||
  fail "${beside#FAIL: }; it reached window $("$probe" top $(on 10 50)) (the pet's $(printf '0x%x' "$pet"), the topmost's \
$(printf '0x%x' "$top_window")), the topmost now $(xdotool getwindowgeometry "$top_window" | tr -s '\n ' ' ')"
echo "$beside"
expect "and the topmost window did not get it" "$(presses_in Topmost)" 10
kill "$probe_pid"
# The window manager has moved the focus on from the window that went (a focus change would close
# the menu below).
topmost_active() { xprop -root _NET_ACTIVE_WINDOW | grep -ci "$(printf '0x%x' "$top_window")" || true; }
await "the topmost window no longer has the focus" 0 topmost_active

# The dock menu open: a left press on the menu itself is known to be on a popup menu.
js "$main" 'window.debug = []; __NOLU_IPC__.listen("dock-context-menu-debug", (e) => debug.push(e.payload)).then(() => true)' >/dev/null
xdotool mousemove $(off 400 400)
js "$main" "window.popup = 'open'; __NOLU_IPC__.invoke('popup_main_dock_context_menu', {x: 400, y: 400}).then(() => { popup = 'closed' }, (e) => { popup = String(e) }); true" >/dev/null
menu_window() {
  local w
  for w in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q POPUP_MENU && [ "$(map_state "$w")" = IsViewable ] && echo "$w"
  done
}
menus_shown() { menu_window | wc -l; }
await "the dock menu shows" 1 menus_shown
eval "$(xdotool getwindowgeometry --shell "$(menu_window)" | sed 's/^/menu_/')"
# A press held on the menu's first item, away from the anchor at its corner; closed without a choice.
xdotool mousemove $((menu_X + menu_WIDTH / 2)) $((menu_Y + 12)) mousedown 1
left_press() { js "$main" 'debug.find((t) => t.startsWith("left-press")) ?? ""'; }
[ "$(await "the press on the menu" '"left-press over-system-menu=true"' left_press 2>&1)" = 'ok: the press on the menu' ] ||
  fail "the press on the menu: $(left_press) after $(js "$main" 'JSON.stringify({debug, popup})')"
echo "ok: the press on the menu"
xdotool key Escape
xdotool mouseup 1
await "the menu closes" '"closed"' js "$main" 'popup'
expect "nothing was chosen" "$(js "$main" 'debug.some((t) => t.startsWith("menu-command"))')" false

# Window passthrough on: a press on the open function panel is a click elsewhere, one beside it a
# press; once the panel is closed, a press where it stood is a press again.
out=$(js "$main" "__NOLU_IPC__.invoke('set_main_hit_region', {payload: {regions: [$region], inputRegions: [$region],
  nativeInput: true, updateNativeInput: true, windowPassthrough: true}}).then(() => true)")
expect "window passthrough on" "$out" true
expect "the panel opens" "$(js "$main" "__NOLU_IPC__.invoke('open_panel_window', {payload: {}}).then(() => true)")" true
panel_shown() { xdotool search --onlyvisible --name '^功能面板$' 2>/dev/null | head -n1; }
panels_shown() { xdotool search --onlyvisible --name '^功能面板$' 2>/dev/null | wc -l; }
await "the panel is shown" 1 panels_shown
eval "$(xdotool getwindowgeometry --shell "$(panel_shown)" | sed 's/^/panel_/')"
on_panel=("$((panel_X + 30))" "$((panel_Y + panel_HEIGHT - 30))")
# clicks_until EVENT X Y: clicks there until the press gives EVENT (the desktop's facts follow its windows).
clicks_until() {
  local i j
  for ((i = 0; i < 10; i++)); do
    js "$main" 'got.length = 0' >/dev/null
    xdotool mousemove "$2" "$3" click 1
    for ((j = 0; j < 20; j++)); do [ "$(js "$main" "$presses.length")" -ge 1 ] && break; sleep 0.1; done
    [ "$(js "$main" "$presses[0] ?? ''")" = "\"$1\"" ] && return 0
  done
  fail "a click at $2,$3 never gave $1: $(js "$main" "$presses")"
}
clicks_until global-clap-mouse "${on_panel[@]}"
js "$main" 'got.length = 0' >/dev/null
for i in 1 2 3; do xdotool mousemove "${on_panel[0]}" "$((${on_panel[1]} - 10 * i))" click 1; done
await "presses on the panel are clicks elsewhere" '["global-clap-mouse","global-clap-mouse","global-clap-mouse"]' js "$main" "$presses"
js "$main" 'got.length = 0' >/dev/null
xdotool mousemove $(off 1700 300) click 1
await "beside the panel a press" '["mouse-button"]' js "$main" "$presses"
screenshot "$NOLU_E2E_OUT/panel-open.png"
expect "the panel closes" "$(js "$main" "__NOLU_IPC__.invoke('close_panel_window').then(() => true)")" true
await "the panel is hidden" 0 panels_shown
clicks_until mouse-button "${on_panel[@]}"
set_regions

# The override cursor: over a window showing left_ptr, the hand shows.
theme_hand=$("$probe" theme hand2)
theme_arrow=$("$probe" theme left_ptr)
[ "$theme_hand" != "$theme_arrow" ] || fail "the cursor theme draws hand and arrow alike"
xdotool mousemove $(off 30 30)
sleep 0.3
expect "arrow below before the override" "$("$probe" cursor)" "$theme_arrow"
js "$main" "__NOLU_IPC__.invoke('set_overlay_cursor', {kind: 'pointer'}).then(() => true)" >/dev/null
xdotool mousemove $(off 32 32)
sleep 0.5
expect "the hand over a left_ptr window" "$("$probe" cursor)" "$theme_hand"

# Killed while the hand replaces the arrow: the next start gives the arrow back.
kill -9 "$last_pid"
wait "$last_pid" 2>/dev/null || true
sleep 0.5
xdotool mousemove $(off 34 34)
sleep 0.3
echo "cursor after kill -9, before the restart: $("$probe" cursor 2>&1; echo "rc=$?") (hand: $theme_hand)"
main=$pet_page
start_companion
pet=$(wait_for_window "Nolu Moxle" 5) || fail "no pet window after the restart"
leave_pet_page
# Where it was, over the window below (--sync would wait for ever on a window already there).
xdotool windowmove "$pet" "$pet_x" "$pet_y"
xdotool mousemove $(off 36 36)
sleep 0.5
expect "the arrow is back after kill -9 and a restart" "$("$probe" cursor)" "$theme_arrow"

# The page's render process ends: everything where the pet was reaches the window below within 1 s,
# and the override ends.
xdotool windowraise "$pet"
set_regions
js "$main" "__NOLU_IPC__.invoke('set_overlay_cursor', {kind: 'pointer'}).then(() => true)" >/dev/null
sleep 0.5
xdotool mousemove $(on 60 60) click 1
sleep 0.5
screenshot "$NOLU_E2E_OUT/restarted.png"
expect "the restarted pet takes clicks again" "$(presses_below)" 22
node --experimental-websocket "$e2e_dir/cdp_crash.mjs" "$port" "$main" >/dev/null || fail "cannot end the page's renderer"
sleep 1
xdotool mousemove $(on 50 50) click 1
sleep 0.5
expect "after page death the pet's place lets clicks through" "$(presses_below)" 23
grep -q "\[passthrough\] main page gone: pointer released" "$NOLU_E2E_OUT/NoluMoxle.log" ||
  fail "no release line in the program's output"
echo "ok: release logged"
xdotool mousemove $(off 34 34)
sleep 0.3
expect "the arrow is back after page death" "$("$probe" cursor)" "$theme_arrow"
