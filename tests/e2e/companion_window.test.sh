# The companion starts on the desktop and shows its pet window `main` from the
# embedded pages: frameless and transparent, so it counts as drawn only once
# the page is painted.
source "$(dirname "$0")/lib.sh"

start_program NoluMoxle
window=$(wait_for_window "Nolu Moxle" 30) || fail "no visible 'Nolu Moxle' window within 30 s"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -gt 100 ] && [ "$HEIGHT" -gt 50 ] || fail "window is only ${WIDTH}x${HEIGHT}"

colours=1
for _ in $(seq 1 40); do
  kill -0 "$last_pid" || fail "NoluMoxle exited"
  screenshot "$NOLU_E2E_OUT/companion.png"
  colours=$(distinct_colours "$NOLU_E2E_OUT/companion.png" "${WIDTH}x${HEIGHT}+${X}+${Y}")
  # A painted page holds its background and text, never a single colour.
  [ "$colours" -gt 2 ] && break
  sleep 0.5
done
[ "$colours" -gt 2 ] || fail "the window area holds $colours colours: nothing drawn within 20 s"
echo "window ${WIDTH}x${HEIGHT}+${X}+${Y}, $colours colours"
