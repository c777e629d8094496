# A window's page steers another window only where its grants name that window:
# the about page cannot hide or move the pet window nor hide the forced-update
# window, while the pet page still places and titles itself and the about page
# still titles the pet window and steers itself; no size a page asks for makes
# a window larger than the desktop.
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
