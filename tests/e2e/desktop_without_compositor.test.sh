# test-desktop: no compositor
# The companion on a desktop without a compositor, where the X server draws a
# transparent window's colour and ignores its alpha: each window is cut to
# what it draws. The desktop outside the drawn windows keeps its colour with
# the toast layer shown, the about window's margin and corners show the
# desktop, the pet has no box around it, a toast shows and goes; then a
# compositor comes and goes, and the windows follow it at once; on another
# workspace a toast shows too.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"
source "$(dirname "$0")/compositor_lib.sh"
out=$NOLU_E2E_OUT

paint_desktop
screenshot "$out/before.png"
desktop_before=$(desktop_pixels "$out/before.png")

start_companion
wait_pet_listening
# rect PAGE SELECTOR WINDOW: the element's rectangle on the screen, as a crop geometry.
rect() {
  local box origin
  box=$(js "$1" "(() => { const r = document.querySelector('$2').getBoundingClientRect(), d = devicePixelRatio
    return [r.width, r.height, r.left, r.top].map((v) => Math.round(v * d)).join(' ') })()" | tr -d '"')
  origin=$(xwininfo -id "$3" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x " " y}')
  read -r w h x y <<<"$box"
  echo "${w}x$h+$((${origin% *} + x))+$((${origin#* } + y))"
}
geometry_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'; }
area() { local g=${1%%+*}; echo $((${g%x*} * ${g#*x})); }

# ---- the about window: its rounded card, no margin ---------------------------
about=$(wait_for_window "About Nolu Moxle" 30) || fail "the about window is not shown"
wait_for_ipc '#/about'
about_window=$(geometry_of "$about")
card=$(rect '#/about' .about-panel "$about")
margin=$(($(area "$about_window") - $(area "$card")))
read -r cw ch cx cy <<<"$(tr 'x+' '  ' <<<"$card")"
corners="3x3+$cx+$cy 3x3+$((cx + cw - 3))+$cy 3x3+$cx+$((cy + ch - 3)) 3x3+$((cx + cw - 3))+$((cy + ch - 3))"
for ((i = 0; i < 50; i++)); do
  screenshot "$out/about.png"
  shown=$(($(desktop_pixels "$out/about.png" "$about_window") - $(desktop_pixels "$out/about.png" "$card")))
  [ "$shown" = "$margin" ] && break
  sleep 0.2
done
expect "the about window's margin shows the desktop" "$shown of $margin" "$margin of $margin"
corner_pixels=0
for corner in $corners; do corner_pixels=$((corner_pixels + $(desktop_pixels "$out/about.png" "$corner"))); done
expect "the card's rounded corners show the desktop" "$corner_pixels" 36

click_element "$about" '#/about' .about-confirm
for ((i = 0; i < 50; i++)); do [ -z "$(xdotool search --onlyvisible --name '^About Nolu Moxle$' 2>/dev/null)" ] && break; sleep 0.1; done
[ "$i" -lt 50 ] || fail "the about window did not close"

# ---- the screen: the toast layer and the pet draw only what they draw --------
toast=$(wait_for_window Toast 5) || fail "the toast layer is not shown"
pet=$(wait_for_window "Nolu Moxle" 5) || fail "no pet window"
for ((i = 0; i < 50; i++)); do
  settled_screenshot "$out/uncomposited.png"
  desktop_now=$(desktop_pixels "$out/uncomposited.png")
  [ $((desktop_now * 100)) -ge $((desktop_before * 95)) ] && break
done
echo "figure: desktop pixels shown: $desktop_now of $desktop_before before the start"
[ $((desktop_now * 100)) -ge $((desktop_before * 95)) ] ||
  fail "the desktop shows in $desktop_now pixels, not 95 % of the $desktop_before before the start"
expect "the toast layer is shown to the program" \
  "$(js "$main" "__NOLU_IPC__.invoke('plugin:window|is_visible', {label: 'toast'})")" true
expect "with no toast it draws nothing" "$(window_shape "$toast")" 0x0+0+0
# folded_page: waits up to 5 s for the toast layer's page to be folded to one pixel.
folded_page() {
  local size
  for ((i = 0; i < 50; i++)); do
    size=$(js '#/toast' 'innerWidth + "x" + innerHeight' | tr -d '"')
    [ "$size" = 1x1 ] && break
    sleep 0.1
  done
  echo "$size"
}
expect "and it keeps no drawing of the monitor's size: its page is folded to one pixel" "$(folded_page)" 1x1
# shared_buffers: the window buffers the program shares with the X server now (KiB each).
shared_buffers() {
  awk '/^[0-9a-f]+-/ {name = $6} /^Size:/ && name ~ /^\/memfd:xorg/ && $2 >= 1024 {print $2}' \
    "/proc/$last_pid/smaps" | sort -n | tr '\n' ' '
}
# window_buffers: waits up to 15 s for the shared buffers to be the pet window's alone, and prints
# them: the folded layer and the closed about window keep none. A buffer given up is unmapped only
# in a later turn of the main thread, which a loaded machine delays.
window_buffers() {
  local sizes
  for ((i = 0; i < 150; i++)); do
    sizes=$(shared_buffers)
    [ "$sizes" = "8100 " ] && break
    sleep 0.1
  done
  echo "$sizes"
}
expect "nor a buffer of its size, nor does the closed about window: the pet window's alone" "$(window_buffers)" "8100 "
# The folded layer's page draws again, a faint square that leaves its shape as it is (as a late frame
# of the fold does on a loaded machine): drawing takes a buffer of the window's size again, which the
# layer gives back once it has drawn.
js '#/toast' "document.body.appendChild(Object.assign(document.createElement('div'), { id: 'faint',
  style: 'position: fixed; left: 0; top: 0; width: 8px; height: 8px; background: rgba(1, 2, 3, 0.1)' })); true" >/dev/null
# Up to 10 s for it to take one: given back at once, it may be gone before it is seen.
for ((i = 0; i < 100; i++)); do
  [ "$(shared_buffers)" = "8100 " ] || break
  sleep 0.1
done
js '#/toast' "document.getElementById('faint').remove(); true" >/dev/null
expect "the folded layer drew again and gave its buffer back" "$(window_buffers)" "8100 "
pet_box=$(rect "$main" .pet-dock "$pet")
echo "pet box $pet_box, pet window shape $(window_shape "$pet")"

# ---- a toast shows and goes ---------------------------------------------------
private_kib() { awk '/^Private_Dirty:/ {print $2}' "/proc/$last_pid/smaps_rollup"; }
before_kib=$(private_kib)
# show_toast MESSAGE TOKEN SCREENSHOT: shows a toast in the layer, sets `toast_box` and `toast_inside`
# (inside its rounded corners) and takes SCREENSHOT once the toast is drawn, or after 5 s.
show_toast() {
  js "$main" "__NOLU_IPC__.invoke('plugin:event|emit_to', {target: 'toast', event: 'plim-toast-overlay',
    payload: {message: '$1', delay: 8000, token: '$2'}}).then(() => true)" >/dev/null
  for ((i = 0; i < 50; i++)); do
    [ "$(js '#/toast' '!!document.querySelector("#my-toast")')" = true ] && break
    sleep 0.1
  done
  toast_box=$(rect '#/toast' '#my-toast .toast-content' "$toast")
  read -r tw th tx ty <<<"$(tr 'x+' '  ' <<<"$toast_box")"
  toast_inside="$((tw - 24))x$((th - 24))+$((tx + 12))+$((ty + 12))"
  for ((i = 0; i < 50; i++)); do
    screenshot "$3"
    [ "$(desktop_pixels "$3" "$toast_inside")" = 0 ] && break
    sleep 0.1
  done
}
show_toast 'A toast without a compositor' no-compositor-1 "$out/toast.png"
expect "the toast is drawn where it shows" "$(desktop_pixels "$out/toast.png" "$toast_inside")" 0
echo "toast at $toast_box, toast layer shape $(window_shape "$toast")"
expect "the toast goes and the layer draws nothing again" "$(wait_shape "$toast" 0x0\\+0\\+0 20)" 0x0+0+0
expect "its page is folded again" "$(folded_page)" 1x1
# The toast's monitor-sized images go back to the system with the fold, not only to the allocator.
for ((i = 0; i < 30; i++)); do
  grown_kib=$(($(private_kib) - before_kib))
  [ "$grown_kib" -lt 4096 ] && break
  sleep 0.1
done
echo "figure: the program's private memory after a toast came and went: ${grown_kib:+$grown_kib} KiB more"
[ "$grown_kib" -lt 4096 ] || fail "a toast that came and went left the program $grown_kib KiB larger"
settled_screenshot "$out/toast_gone.png"
expect "where the toast was the desktop shows" "$(desktop_pixels "$out/toast_gone.png" "$toast_box")" \
  "$(area "$toast_box")"

# ---- a compositor comes: the windows are whole and look as before ------------
start_compositor
expect "under a compositor the toast layer is whole" "$(wait_shape "$toast" whole)" whole
expect "and the pet window" "$(wait_shape "$pet" whole)" whole
settled_screenshot "$out/composited.png"
apart=$(pixels_apart "$out/uncomposited.png" "$out/composited.png")
echo "figure: pixels apart with and without a compositor: $apart (soft edges)"
[ "$apart" -le $(($(area "$pet_box") / 10)) ] || fail "$apart pixels look different under the compositor"
transparent=$(desktop_pixels "$out/composited.png" "$pet_box")
[ $((transparent * 5)) -ge "$(area "$pet_box")" ] || fail "the pet's box is mostly drawn: $transparent transparent pixels"
expect "every pixel of the pet's box the page leaves transparent showed the desktop" \
  "$(desktop_in_both "$out/composited.png" "$out/uncomposited.png" "$pet_box")" "$transparent"

# ---- the compositor goes: the windows are cut again at once ------------------
stop_compositor
expect "without the compositor the toast layer draws nothing" "$(wait_shape "$toast" 0x0\\+0\\+0)" 0x0+0+0
wait_shape "$pet" '[0-9]+x[0-9]+\+[0-9]+\+[0-9]+' >/dev/null
settled_screenshot "$out/uncomposited_again.png"
expect "the screen looks as before the compositor came" \
  "$(pixels_apart "$out/uncomposited.png" "$out/uncomposited_again.png")" 0

# ---- on another workspace a toast shows where the user is -------------------
wmctrl -s 1
for ((i = 0; i < 50; i++)); do [ "$(xprop -root _NET_CURRENT_DESKTOP | sed 's/.*= //')" = 1 ] && break; sleep 0.1; done
expect "on the second workspace" "$(xprop -root _NET_CURRENT_DESKTOP | sed 's/.*= //')" 1
# The window manager names the new workspace at the screen's middle for a moment, where the toast comes.
middle=200x40+860+520
for ((i = 0; i < 50; i++)); do
  screenshot "$out/workspace.png"
  [ "$(desktop_pixels "$out/workspace.png" "$middle")" = 8000 ] && break
  sleep 0.1
done
show_toast 'A toast on another workspace' no-compositor-2 "$out/toast_workspace.png"
expect "the toast layer is on the second workspace" "$(xwininfo -id "$toast" | sed -n 's/^ *Map State: //p')" IsViewable
expect "the toast is drawn there" "$(desktop_pixels "$out/toast_workspace.png" "$toast_inside")" 0
expect "and goes" "$(wait_shape "$toast" 0x0\\+0\\+0 20)" 0x0+0+0
