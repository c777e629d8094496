# The tray icon's menu on the test desktop's tray host, the pet's context menu
# at the pointer, and the maintenance notice that a 601 answer brings up.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

# count_in_log TEXT: how many lines of the program log hold TEXT.
count_in_log() { grep -cF -- "$1" <<<"$(program_log)" || true; }
# new_window_at X Y BEFORE: "ID X Y WIDTH HEIGHT" of a window shown since BEFORE (a list of ids) that holds the point.
new_window_at() {
  local x=$1 y=$2 before=$3 id geometry X Y WIDTH HEIGHT
  for id in $(comm -13 <(echo "$before") <(visible_windows)); do
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
    eval "$geometry"
    if [ "$X" -le "$x" ] && [ "$Y" -le "$y" ] && [ $((X + WIDTH)) -gt "$x" ] && [ $((Y + HEIGHT)) -gt "$y" ]; then
      echo "$id $X $Y $WIDTH $HEIGHT"
    fi
  done
}

start_standin
start_companion

# Every menu event the pages hear goes to the program log, once per window that hears it.
for page in "$main" '#/about'; do
  out=$(js "$page" "Promise.all(['tray-quit', 'dock-open-panel', 'dock-context-menu-debug'].map((name) =>
    __NOLU_IPC__.listen(name, (e) => __NOLU_IPC__.invoke('write_app_log',
      {level: 'info', message: 'e2e ' + name + ' at ' + __NOLU_IPC__.label + ' ' + JSON.stringify(e.payload)})))).then(() => true)") ||
    fail "cannot listen in $page: $out"
done

# ---- the pet's context menu at the pointer ----
main_window=$(wait_for_window "Nolu Moxle" 5) || fail "no pet window"
eval "$(xdotool getwindowgeometry --shell "$main_window")"
main_x=$X main_y=$Y
pointer_x=$((main_x + 240)) pointer_y=$((main_y + 200))
xdotool mousemove "$pointer_x" "$pointer_y"
before=$(visible_windows)
js "$main" "__NOLU_IPC__.invoke('popup_main_dock_context_menu', {x: 240, y: 200}).then(
  () => __NOLU_IPC__.invoke('write_app_log', {level: 'info', message: 'e2e popup answered'}),
  (e) => __NOLU_IPC__.invoke('write_app_log', {level: 'info', message: 'e2e popup failed ' + e})); true" >/dev/null
menu=""
for _ in $(seq 1 50); do
  menu=$(new_window_at $((pointer_x + 5)) $((pointer_y + 5)) "$before" | tail -n 1)
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || fail "no menu appeared at the pointer"
read -r _ menu_x menu_y _ _ <<<"$menu"
[ "$menu_x" = "$pointer_x" ] && [ "$menu_y" = "$pointer_y" ] || fail "the menu opened at $menu_x,$menu_y, not at the pointer $pointer_x,$pointer_y"
screenshot "$NOLU_E2E_OUT/dock-menu.png"
echo "ok: the dock menu opens at the pointer ($menu)"
xdotool key Down Return
for _ in $(seq 1 50); do
  [ "$(count_in_log 'e2e popup answered')" = 1 ] && break
  sleep 0.1
done
expect "popup answered" "$(count_in_log 'e2e popup answered')" 1
sleep 0.5
expect "dock-open-panel heard by main" "$(count_in_log 'e2e dock-open-panel at main "bag"')" 1
expect "dock-open-panel heard by about" "$(count_in_log 'e2e dock-open-panel at about "bag"')" 1
expect "menu-command reported" "$(count_in_log 'e2e dock-context-menu-debug at main "menu-command id=dock_bag"')" 1
expect "popup-return reported" "$(count_in_log 'e2e dock-context-menu-debug at main "popup-return ok=true"')" 1

# ---- the tray menu on the tray host ----
# As the pet page does: a quit from the menus ends the program through the page.
js "$main" "__NOLU_IPC__.listen('tray-quit', () => __NOLU_IPC__.invoke('exit_app')).then(() => true)" >/dev/null ||
  fail "cannot listen for tray-quit"
{ read -r _ mx my mw mh && read -r tray_x tray_y; } <<<"$(open_tray_menu)"
# The menu opens above the icon, on the taskbar at the bottom.
[ "$mx" -le "$tray_x" ] && [ $((mx + mw)) -gt "$tray_x" ] && [ $((my + mh)) -le "$tray_y" ] ||
  fail "the tray menu ($mw x $mh at $mx,$my) is not above the icon at $tray_x,$tray_y"
sleep 0.3
screenshot "$NOLU_E2E_OUT/tray-menu.png"
convert "$NOLU_E2E_OUT/tray-menu.png" -crop "${mw}x${mh}+${mx}+${my}" +repage "$NOLU_E2E_OUT/tray-menu-only.png"
echo "ok: the tray menu shows (${mw}x$mh at $mx,$my)"
companion=$last_pid
xdotool key Up Return
wait_exit "$companion" 10
expect "exit code after the tray's quit" "$status" 0
# Only main's listener calls exit_app: the exit shows that the choice reached the pages.
echo "ok: the tray's quit ends the program through the page"

# ---- a 601 answer brings up the maintenance notice ----
curl -sf -X POST -H 'content-type: application/json' "$standin/__standin/faults" \
  -d '{"path": "/api/common/activity-config", "httpStatus": 601, "json": {}}' \
  >/dev/null || fail "cannot set the 601 fault"
start_program NoluMoxle
companion=$last_pid
wait_for_window "强制更新" 40 >/dev/null || fail "the maintenance notice did not show"
for _ in $(seq 1 100); do
  [ -z "$(xdotool search --onlyvisible --name '^Nolu Moxle$' 2>/dev/null)" ] && break
  sleep 0.1
done
[ -z "$(xdotool search --onlyvisible --name '^Nolu Moxle$' 2>/dev/null)" ] || fail "the pet window stays shown"
sleep 0.5
screenshot "$NOLU_E2E_OUT/maintenance.png"
grep -q 'open requested pid=' <<<"$(program_log)" || fail "no open line in the log"
echo "ok: a 601 shows the notice and hides the pet window"
wmctrl -c "强制更新" || fail "wmctrl could not ask the notice to close"
wait_exit "$companion" 10
expect "exit code after closing the notice" "$status" 0
grep -q 'exit requested pid=' <<<"$(program_log)" || fail "no exit line in the log"
echo "ok: a close request on the notice ends the program with 0"
