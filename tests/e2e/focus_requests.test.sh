# Whom a focus request is for. A window the program shows on its own (the
# about window at the start) asks the window manager as an application does,
# with the time of the user's last input to the program, so that the window
# manager's focus-stealing prevention can leave the keyboard where the user
# types; the forced update asks as a pager does, which that prevention lets
# through. The test desktop's window manager (openbox) grants every request
# alike, whatever its source and time, so beside what the user sees (the
# window typed in keeps the keyboard at the start) the test reads the
# requests themselves, as the window manager gets them.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"
probe="$NOLU_BIN_DIR/nolu_x11_probe"
[ -x "$probe" ] || fail "no $probe (build it)"

"$probe" activations >"$NOLU_E2E_OUT/activations.log" &
program_pids+=($!)
for ((i = 0; i < 50; i++)); do grep -q ready "$NOLU_E2E_OUT/activations.log" && break; sleep 0.1; done
"$probe" window Typing 1200 500 500 300 keys >"$NOLU_E2E_OUT/typing.log" &
program_pids+=($!)
typing=$(wait_for_window Typing 10) || fail "no window to type in"
xdotool windowactivate --sync "$typing"
(while :; do xdotool key a; sleep 0.1; done) &
typist=$!
program_pids+=($typist)
keys() { grep -c '^key' "$NOLU_E2E_OUT/typing.log" || true; }

start_companion
about=$(printf '0x%x' "$(wait_for_window "About Nolu Moxle" 20)") || fail "no about window at the start"
sleep 1
typed=$(keys)
sleep 1
expect "the keyboard stays with the window typed in" "$(xdotool getwindowname "$(xdotool getactivewindow)")" Typing
[ "$(keys)" -gt "$typed" ] || fail "the typing stopped reaching its window"
echo "ok: the typing goes on in its window"
kill "$typist"
wait "$typist" 2>/dev/null || true

# requests WINDOW: "SOURCE TIME" of each request to activate that window.
requests() { sed -n "s/^activate \([0-9]*\) \([0-9]*\) $1\$/\1 \2/p" "$NOLU_E2E_OUT/activations.log"; }
expect "the about window at the start: as an application, before any input to the program" \
  "$(requests "$about" | sort -u)" "1 0"

# A click in the program: the next window it shows on its own carries that click's time, which
# comes after the last key typed elsewhere.
last_key=$(awk '/^key/ {t = $3} END {print t}' "$NOLU_E2E_OUT/typing.log")
eval "$(xdotool getwindowgeometry --shell "$about")"
xdotool mousemove $((X + 20)) $((Y + 20)) click 1
sleep 0.3
js '#/about' "__NOLU_IPC__.invoke('close_about_window').then(() => true)" >/dev/null
js "$main" "__NOLU_IPC__.invoke('open_about_window').then(() => true)" >/dev/null
for ((i = 0; i < 50; i++)); do [ "$(requests "$about" | wc -l)" -ge 2 ] && break; sleep 0.1; done
read -r source time <<<"$(requests "$about" | tail -n 1)"
expect "the about window again: as an application" "$source" 1
[ "$time" -gt "$last_key" ] || fail "the about window's request carries time $time, not the click's (after $last_key)"
echo "ok: with the time of the click in the program"

# The forced update: as a pager.
expect "update window opened" "$(js "$main" "__NOLU_IPC__.invoke('open_update_window', {detail: {currentVersion: '1.0.0',
  newVersion: '1.0.5', notes: 'Better pets'}})")" true
update=$(printf '0x%x' "$(wait_for_window "强制更新" 10)") || fail "no update window"
for ((i = 0; i < 50; i++)); do [ -n "$(requests "$update")" ] && break; sleep 0.1; done
expect "the forced update: as a pager" "$(requests "$update" | sort -u)" "2 0"
expect "the forced update has the keyboard" "$(printf '0x%x' "$(xdotool getactivewindow)")" "$update"
