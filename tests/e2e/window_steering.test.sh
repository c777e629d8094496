# A window's page steers another window only where its grants name that window:
# the about page cannot hide or move the pet window nor hide the forced-update
# window, nor do it (or end the program) through the program's own commands, nor
# can the toast page change how the pet takes the pointer; the pet page still
# places and titles itself and the about page still titles the pet window and
# steers itself; no size a page asks for makes a window larger than the desktop.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

about='#/about'
update='#/update'
start_companion
wait_for_ipc "$update"

# visible_title LABEL: the title of that window when the X server shows it, else "hidden".
visible_title() {
  local title
  title=$(js "$main" "__NOLU_IPC__.invoke('plugin:window|title', {label: '$1'})" | node -p 'JSON.parse(require("fs").readFileSync(0, "utf8"))')
  if xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; then echo "$title"; else echo hidden; fi
}
# refused PAGE COMMAND ARGS: the page's call of the command, answered "refused: <error>" or "accepted".
refused() {
  js "$1" "__NOLU_IPC__.invoke('plugin:window|$2', $3).then(() => 'accepted', (e) => 'refused: ' + e)"
}
main_position() { js "$main" "__NOLU_IPC__.invoke('plugin:window|outer_position', {label: 'main'}).then((p) => p.x + ',' + p.y)" | tr -d '"'; }

expect "show update" "$(js "$update" "__NOLU_IPC__.invoke('plugin:window|show')")" null
expect "show about" "$(js "$about" "__NOLU_IPC__.invoke('plugin:window|show')")" null
sleep 0.5
main_title=$(visible_title main)
update_title=$(visible_title update)
[ "$main_title" != hidden ] || fail "the pet window is not shown"
[ "$update_title" != hidden ] || fail "the update window is not shown"
before=$(main_position)

# From about: nothing that steers another window is taken.
for call in "hide {label: 'main'}" \
  "set_position {label: 'main', value: {type: 'Physical', x: 40, y: 30}}" \
  "set_size {label: 'main', value: {type: 'Physical', width: 200, height: 150}}" \
  "set_always_on_top {label: 'main', value: false}" \
  "hide {label: 'update'}" \
  "set_position {label: 'update', value: {type: 'Physical', x: 0, y: 0}}"; do
  set -- $call
  got=$(refused "$about" "$1" "${call#* }")
  case "$got" in
    '"refused: '*) echo "ok: about $call: $got" ;;
    *) fail "about $call: $got" ;;
  esac
done
sleep 0.5
expect "pet window still shown" "$(visible_title main)" "$main_title"
expect "update window still shown" "$(visible_title update)" "$update_title"
expect "pet window not moved" "$(main_position)" "$before"
expect "pet window still on top" "$(js "$main" "__NOLU_IPC__.invoke('plugin:window|is_always_on_top', {label: 'main'})")" true
# Reading another window stays open.
expect "about reads the pet window" "$(js "$about" "__NOLU_IPC__.invoke('plugin:window|is_visible', {label: 'main'})")" true

# The program's own commands that reach past the calling window are taken only
# from the windows whose pages call them: the toast and about pages are refused
# and nothing changes.
# own PAGE COMMAND ARGS: the page's call of one of the program's own commands.
own() { js "$1" "__NOLU_IPC__.invoke('$2', $3).then(() => 'accepted', (e) => 'refused: ' + e)"; }
not_allowed() { printf '"refused: command %s not allowed on window \\"%s\\""' "$1" "$2"; }
wait_for_ipc '#/toast'
wait_pet_listening
# The pet lets the pointer through beside it: a click there reaches a window below.
probe="$NOLU_BIN_DIR/nolu_x11_probe"
pet=$(wait_for_window "Nolu Moxle" 5) || fail "no pet window"
eval "$(xdotool getwindowgeometry --shell "$pet")"
read -r left top width height <<<"$(js "$main" "(() => { const r = document.querySelector('.plim-wrap').getBoundingClientRect()
  return [r.left, r.top, r.width, r.height].map(Math.round).join(' ') })()" | tr -d '"')"
pet_cx=$((X + left + width / 2)) pet_cy=$((Y + top + height / 2))
below_x=$((pet_cx - width / 2 - 360)) below_y=$((pet_cy - 100))
"$probe" window Below "$below_x" "$below_y" 300 200 >"$NOLU_E2E_OUT/below.log" &
program_pids+=($!)
below=$(printf '0x%x' "$(wait_for_window Below 5)") || fail "no window below"
xdotool windowraise "$pet"
beside="$((below_x + 150)) $((below_y + 100))"
reached_beside() {
  local i at
  for ((i = 0; i < 50; i++)); do
    at=$("$probe" top $beside)
    [ "$at" = "$below" ] && break
    sleep 0.1
  done
  echo "$at"
}
expect "beside the pet a click reaches the window below" "$(reached_beside)" "$below"
xdotool mousemove "$pet_cx" "$pet_cy"
# check WHAT ACTUAL EXPECTED: as expect, but every check is made before the test fails.
problems=()
check() { [ "$2" = "$3" ] && echo "ok: $1" || problems+=("$1: got $2, expected $3"); }
check "toast sets the pet's pointer handling" "$(own '#/toast' set_main_force_cursor_ignore '{enabled: false}')" \
  "$(not_allowed set_main_force_cursor_ignore toast)"
check "beside the pet a click still reaches the window below" "$("$probe" top $beside)" "$below"
xdotool mousemove $beside click 1
for ((i = 0; i < 50; i++)); do [ "$(grep -c '^press' "$NOLU_E2E_OUT/below.log")" -ge 1 ] && break; sleep 0.1; done
check "the window below got the click" "$(grep -c '^press' "$NOLU_E2E_OUT/below.log")" 1

check "about closes the update window" "$(own "$about" close_update_window '{}')" "$(not_allowed close_update_window about)"
check "about hides the pet window" "$(own "$about" hide_main_after_maintenance_notice_ready '{}')" \
  "$(not_allowed hide_main_after_maintenance_notice_ready about)"
check "about takes the pet off the top" \
  "$(own "$about" apply_main_window_position "{payload: {alwaysOnTop: false, position: 'topLeft', applyPosition: false}}")" \
  "$(not_allowed apply_main_window_position about)"
sleep 0.5
check "the update window stays shown" "$(visible_title update)" "$update_title"
check "the pet window stays shown" "$(visible_title main)" "$main_title"
check "the pet window stays on top" "$(js "$main" "__NOLU_IPC__.invoke('plugin:window|is_always_on_top', {label: 'main'})")" true
check "about ends the program" "$(own "$about" exit_app '{}')" "$(not_allowed exit_app about)"
check "the program keeps running" "$(kill -0 "$last_pid" 2>/dev/null && echo running || echo ended)" running
[ "${#problems[@]}" -eq 0 ] || fail "$(printf '%s; ' "${problems[@]}")"

# The windows a row names still reach it. Each call here lacks an argument, or gives one of
# the wrong type, so it is let in and then refused for that argument, and changes nothing.
wait_for_ipc '#/panel'
wait_for_ipc '#/login'
let_in "$main check_app_update {} missing required key endpoint" \
  "#/panel check_app_update {} missing required key endpoint" \
  "$main open_update_window {} missing required key detail" \
  "#/panel open_update_window {} missing required key detail" \
  "$main download_and_open_installer {} missing required key url" \
  "#/update download_and_open_installer {} missing required key url" \
  "$main open_maintenance_notice {payload:5} invalid args \`payload\`" \
  "#/panel open_maintenance_notice {payload:5} invalid args \`payload\`" \
  "#/login open_maintenance_notice {payload:5} invalid args \`payload\`" \
  "$main open_panel_window {} missing required key payload" \
  "#/panel set_panel_window_collapsed {} missing required key payload" \
  "$main open_login_window {intent:1} invalid args \`intent\`" \
  "#/panel open_login_window {intent:1} invalid args \`intent\`" \
  "#/login open_login_window {intent:1} invalid args \`intent\`" \
  "#/login resize_login_window_to_content {} missing required key payload" \
  "#/toast set_toast_overlay_drawn {} missing required key drawn" \
  "$main apply_main_window_position {} missing required key payload" \
  "#/panel apply_main_window_position {} missing required key payload" \
  "$main set_main_window_monitor_bounds {} missing required key payload" \
  "#/panel set_main_window_monitor_bounds {} missing required key payload" \
  "$main set_main_skip_taskbar {} missing required key skip" \
  "$main set_main_hit_region {} missing required key payload" \
  "$main set_main_force_cursor_ignore {} missing required key enabled" \
  "$main set_overlay_cursor {} missing required key kind"
# And those that take no argument, where the call leaves things as they are: the toast window is shown already.
for page in "$main" '#/panel' '#/login' '#/update' '#/toast'; do
  expect "show_toast_overlay from $page" "$(own "$page" show_toast_overlay '{}')" '"accepted"'
done

# What the pages do today still works: the about page titles the pet window and
# steers itself, by its label or without one.
expect "about titles main" "$(refused "$about" set_title "{label: 'main', value: '$main_title'}")" '"accepted"'
expect "about moves itself" "$(refused "$about" set_position "{label: 'about', value: {type: 'Physical', x: 60, y: 50}}")" '"accepted"'
expect "about hides itself" "$(refused "$about" hide '{}')" '"accepted"'

# The pet page places and sizes its own window by its label, as its shell does.
size=$(js "$main" "__NOLU_IPC__.invoke('plugin:window|outer_size', {label: 'main'}).then((s) => s.width + ',' + s.height)" | tr -d '"')
expect "main moves itself" "$(refused "$main" set_position "{label: 'main', value: {type: 'Physical', x: ${before%,*}, y: ${before#*,}}}")" '"accepted"'
expect "main sizes itself" "$(refused "$main" set_size "{label: 'main', value: {type: 'Physical', width: ${size%,*}, height: ${size#*,}}}")" '"accepted"'
expect "main titles itself" "$(refused "$main" set_title "{label: 'main', value: '$main_title'}")" '"accepted"'
expect "main keeps on top" "$(refused "$main" set_always_on_top "{label: 'main', value: true}")" '"accepted"'
# A size past every monitor leaves the window no larger than the desktop.
desktop=$(js "$main" "__NOLU_IPC__.invoke('plugin:window|available_monitors').then((l) => [Math.max(...l.map((m) => m.position.x + m.size.width)) - Math.min(...l.map((m) => m.position.x)), Math.max(...l.map((m) => m.position.y + m.size.height)) - Math.min(...l.map((m) => m.position.y))].join(','))" | tr -d '"')
for huge in "1e9, height: 1e9" "1e9, height: 300" "2147483647, height: 2147483647"; do
  js "$main" "__NOLU_IPC__.invoke('plugin:window|set_size', {value: {type: 'Logical', width: $huge}}).then(() => null, (e) => e)" >/dev/null
  sleep 0.5
  got=$(js "$main" "__NOLU_IPC__.invoke('plugin:window|inner_size').then((s) => s.width + ',' + s.height)" | tr -d '"')
  [ "${got%,*}" -le "${desktop%,*}" ] && [ "${got#*,}" -le "${desktop#*,}" ] || fail "set_size $huge: the pet window is $got, the desktop $desktop"
  echo "ok: set_size $huge: $got within $desktop"
done
expect "main sizes itself back" "$(refused "$main" set_size "{value: {type: 'Physical', width: ${size%,*}, height: ${size#*,}}}")" '"accepted"'

# The pet page holds no grant to hide the update window either.
expect "main cannot move update" "$(refused "$main" set_position "{label: 'update', value: {type: 'Physical', x: 0, y: 0}}" | cut -c1-10)" '"refused: '
expect "update window shown at the end" "$(visible_title update)" "$update_title"
expect "pet window shown at the end" "$(visible_title main)" "$main_title"

# A window a page builds keeps to the desktop however large a minimum it asks
# for, and the program lives on (a minimum far past the desktop once took the
# web engine down with the whole program).
companion=${program_pids[-1]}
alive() { kill -0 "$companion" 2>/dev/null || fail "the program ended after $label ($limits)"; }
created=0
for limits in "minWidth: 4000, minHeight: 3000" "minWidth: 90000, minHeight: 90000"; do
  label=sized-$((++created))
  expect "create $label ($limits)" "$(js "$main" "__NOLU_IPC__.invoke('plugin:window|create', {options: {label: '$label', title: 'Sized $created',
    url: 'index.html?sized=$created#/toast', width: 300, height: 200, decorations: false, $limits}}).then(() => null, (e) => e)")" null
  shown=$(wait_for_window "Sized $created" 20) || { alive; fail "$label is not shown"; }
  eval "$(xdotool getwindowgeometry --shell "$shown")"
  got=$(js "$main" "__NOLU_IPC__.invoke('plugin:window|inner_size', {label: '$label'}).then((s) => s.width + ',' + s.height)" | tr -d '"') ||
    { alive; fail "no inner size of $label"; }
  [ "${got%,*}" -le "${desktop%,*}" ] && [ "${got#*,}" -le "${desktop#*,}" ] || fail "$label ($limits) is $got, the desktop $desktop"
  [ "$WIDTH" -le "${desktop%,*}" ] && [ "$HEIGHT" -le "${desktop#*,}" ] || fail "$label ($limits) shows ${WIDTH}x$HEIGHT, the desktop $desktop"
  alive
  echo "ok: $label ($limits): $got, shown ${WIDTH}x$HEIGHT, within $desktop"
done
expect "alive after the large windows" "$(js "$main" "__NOLU_IPC__.invoke('plugin:app|name')")" '"Nolu Moxle"'
# The update page hides its own window.
expect "update hides itself" "$(own '#/update' close_update_window '{}')" '"accepted"'
for ((i = 0; i < 50; i++)); do [ "$(visible_title update)" = hidden ] && break; sleep 0.1; done
expect "update window hidden at the end" "$(visible_title update)" hidden
