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
  js "$main" 'location.hash = "#/installer"; true' >/dev/null
  main==app://localhost/index.html#/installer
  wait_for_ipc "$main"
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
