# The pet page's own regions and pointer routing on the test desktop: a click
# on the drawn pet arrives as a tap, one beside it reaches the window below,
# and a real drag moves the pet and stores its place.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"
probe="$NOLU_BIN_DIR/nolu_x11_probe"
[ -x "$probe" ] || fail "no $probe (build it)"

start_standin
start_companion
companion=$last_pid
js '#/about' '__NOLU_IPC__.invoke("close_about_window").then(() => true, () => true)' >/dev/null
pet=$(wait_for_window "Nolu Moxle" 5) || fail "no pet window"

# box SELECTOR: "LEFT TOP WIDTH HEIGHT" of an element, in page pixels rounded.
box() {
  js "$main" "(() => { const r = document.querySelector('$1')?.getBoundingClientRect()
    return r ? [r.left, r.top, r.width, r.height].map(Math.round).join(' ') : 'none' })()" | tr -d '"'
}
# The pet is drawn and has sent its regions.
for ((i = 0; i < 100; i++)); do
  [ "$(js "$main" '!!document.querySelector(".plim-stack__face") && document.querySelector(".pet-dock").style.display !== "none"')" = true ] && break
  sleep 0.2
done
wait_count 0
sleep 1

eval "$(xdotool getwindowgeometry --shell "$pet")"
win_x=$X win_y=$Y
read -r left top width height <<<"$(box .plim-wrap)"
[ "$left" != none ] || fail "the pet is not drawn"
pet_cx=$((win_x + left + width / 2)) pet_cy=$((win_y + top + height / 2))
echo "pet window at $win_x,$win_y; pet body at page $left,$top ${width}x$height"

# A click-recording window to the pet's left, below the pet window.
below_x=$((pet_cx - width / 2 - 360)) below_y=$((pet_cy - 100))
"$probe" window Below "$below_x" "$below_y" 300 200 >"$NOLU_E2E_OUT/below.log" &
program_pids+=($!)
for ((i = 0; i < 50; i++)); do grep -q ready "$NOLU_E2E_OUT/below.log" && break; sleep 0.1; done
xdotool windowraise "$pet"
sleep 0.5
presses_below() { grep -c '^press' "$NOLU_E2E_OUT/below.log" || true; }

screenshot "$NOLU_E2E_OUT/before-drag.png"
xdotool mousemove "$pet_cx" "$pet_cy" click 1
wait_count 1
expect "a click on the pet does not reach the window below" "$(presses_below)" 0
xdotool mousemove $((below_x + 150)) $((below_y + 100)) click 1
sleep 0.7
expect "a click beside the pet reaches the window below" "$(presses_below)" 1
# The hook counts every press on the desktop, that one too.
wait_count 2

# A real drag: press on the pet, move in steps, release. The press reaches the page by the native
# routing only: were the page's own mouse fallback to get it too, the drag would begin twice.
out=$(js "$main" 'window.heard = { pressed: 0, released: 0, fallback: 0 }
  document.addEventListener("mousedown", (e) => e.target.closest?.(".pet-dock-content") && heard.fallback++, true)
  __NOLU_IPC__.listen("mouse-button", (e) => e.payload?.button === "left" && heard[e.payload.action === "press" ? "pressed" : "released"]++).then(() => true)')
[ "$out" = true ] || fail "cannot listen in the pet page: $out"
read -r start_left start_top _ _ <<<"$(box .pet-dock-content)"
xdotool mousemove "$pet_cx" "$pet_cy" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((pet_cx - step * 30)) $((pet_cy - step * 40))
  sleep 0.1
done
xdotool mouseup 1
sleep 1
expect "one drag: one press and one release routed natively, none to the page's fallback" \
  "$(js "$main" '[heard.pressed, heard.released, heard.fallback].join(" ")')" '"1 1 0"'
read -r end_left end_top _ _ <<<"$(box .pet-dock-content)"
echo "pet content moved from $start_left,$start_top to $end_left,$end_top"
expect "the drag moved the pet left by 180" "$((start_left - end_left))" 180
expect "and up by 240" "$((start_top - end_top))" 240
wait_count 3
sleep 0.5
expect "the press is counted once" "$(count)" '"3"'
screenshot "$NOLU_E2E_OUT/after-drag.png"
stored=$(js "$main" 'localStorage.getItem("nolumoxle-main-pet-placement-v1") !== null')
expect "the place is stored" "$stored" true

# The moved pet takes clicks where it is now, and its old place lets them through.
xdotool mousemove $((pet_cx - 180)) $((pet_cy - 240)) click 1
wait_count 4
expect "the moved pet takes the click" "$(presses_below)" 1

# At rest only the part of the pet window around the pet is drawn: typing redraws the pet's count and
# paw, and what the program hands the display for it is that part, not the whole monitor. A drag
# draws all of the window (the pet can go anywhere on its monitor), without a blink of the pet, and
# the drawn part follows the pet to its new place.
screen_area=$((1920 * 1080))
typed_puts() { # the images put into the pet window while 30 keys are typed: "PUTS PIXELS"
  "$probe" puts "$companion" "$pet" 3.5 >"$NOLU_E2E_OUT/puts.log" &
  local watcher=$!
  sleep 0.5
  xdotool key --delay 60 $(printf 'x %.0s' $(seq 1 30))
  wait "$watcher"
  read -r _ puts _ pixels <"$NOLU_E2E_OUT/puts.log"
  echo "$puts $pixels"
}
drawn_only_around_the_pet() {
  local puts pixels
  read -r puts pixels <<<"$(typed_puts)"
  [ "$puts" -gt 5 ] || fail "$1: typing drew the pet window only $puts times"
  [ $((pixels / puts * 4)) -lt "$screen_area" ] ||
    fail "$1: typing redrew $((pixels / puts)) pixels a time, a quarter of the monitor is $((screen_area / 4))"
  echo "ok: $1: typing redraws $((pixels / puts)) pixels a time ($puts times)"
}
on_screen() { local l t w h; read -r l t w h <<<"$(box "$1")"; echo "$((win_x + l)) $((win_y + t)) $w $h"; }
drawn_at_its_place() { # drawn_at_its_place WHAT SHOT: the pet body shows where the page lays it out
  local x y w h colours
  read -r x y w h <<<"$(on_screen .plim-wrap)"
  screenshot "$NOLU_E2E_OUT/$2.png"
  colours=$(distinct_colours "$NOLU_E2E_OUT/$2.png" "${w}x${h}+${x}+${y}")
  [ "$colours" -gt 20 ] || fail "$1: the pet is not drawn at $x,$y ($colours colours)"
  echo "ok: $1: the pet drawn at $x,$y"
}
drawn_only_around_the_pet "at rest"

# The drag begins: the pet face watched while the whole window starts being drawn.
read -r px py pw ph <<<"$(on_screen .plim-stack__face)"
read -r bx by bw bh <<<"$(on_screen .plim-wrap)"
pet_cx=$((bx + bw / 2)) pet_cy=$((by + bh / 2))
"$probe" watch $((px + 8)) $((py + 8)) $((pw - 16)) $((ph - 16)) 1.5 >"$NOLU_E2E_OUT/watch.log" &
watch=$!
sleep 0.3
xdotool mousemove "$pet_cx" "$pet_cy" mousedown 1
xdotool mousemove $((pet_cx + 6)) $((pet_cy + 6))
wait "$watch"
read -r _ samples _ fewest <"$NOLU_E2E_OUT/watch.log"
[ "$samples" -gt 20 ] || fail "the watch read the screen only $samples times"
[ "$fewest" -gt 20 ] || fail "the pet blinked as the drag began: a read of $samples held $fewest colours"
echo "ok: the pet stays drawn as the drag begins ($samples reads, at least $fewest colours)"
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((pet_cx - (pet_cx - 200) * step / 8)) $((pet_cy - (pet_cy - 200) * step / 8))
  sleep 0.1
done
drawn_at_its_place "held far from where it rested" held
xdotool mouseup 1
sleep 1
drawn_at_its_place "after the drag to the corner" corner
drawn_only_around_the_pet "at rest in the corner"
drawn_at_its_place "after typing in the corner" corner-typed
