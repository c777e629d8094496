# The companion starts on the desktop and shows its window.
source "$(dirname "$0")/lib.sh"

start_program NoluMoxle
window=$(wait_for_window "Nolu Moxle" 30) || fail "no visible 'Nolu Moxle' window within 30 s"
kill -0 "$last_pid" || fail "NoluMoxle exited"

eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -gt 100 ] && [ "$HEIGHT" -gt 50 ] || fail "window is only ${WIDTH}x${HEIGHT}"
screenshot "$NOLU_E2E_OUT/companion.png"
colours=$(distinct_colours "$NOLU_E2E_OUT/companion.png" "${WIDTH}x${HEIGHT}+${X}+${Y}")
# A drawn window holds its background and text, never a single colour.
[ "$colours" -gt 2 ] || fail "the window area holds $colours colours: nothing drawn"
echo "window ${WIDTH}x${HEIGHT}+${X}+${Y}, $colours colours"
