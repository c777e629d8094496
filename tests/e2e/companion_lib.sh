# Helpers of the companion's whole-program tests; sourced after lib.sh.
#   source "$(dirname "$0")/companion_lib.sh"
# The runner gives each test a private XDG_RUNTIME_DIR, so no other companion
# on this machine takes a start over.

port=$(free_port)
export NOLU_REMOTE_DEBUGGING_PORT=$port
main==app://localhost/index.html

# js PAGE EXPRESSION: evaluates in the page (see cdp.mjs) and prints the JSON result.
js() { node --experimental-websocket "$e2e_dir/cdp.mjs" "$port" "$1" "$2"; }
expect() { # expect WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got $2, expected $3"
  echo "ok: $1"
}
program_log() { cat "$HOME"/.local/share/com.fendral.nolumoxle.*/logs/"Nolu Moxle.log" 2>/dev/null || true; }

# page_urls: the addresses of the program's pages, for a failure's message.
page_urls() {
  node -e 'fetch(`http://127.0.0.1:${process.argv[1]}/json/list`, { signal: AbortSignal.timeout(5000) })
    .then((r) => r.json()).then((l) => console.log(l.filter((t) => t.type === "page").map((t) => t.url).join(" ")))
    .catch((e) => console.log(`none (${e.message})`))' "$port"
}

# wait_for_ipc PAGE: waits until the page's bridge is up (a page may still be loading or reloading),
# at most 90 s: each try may itself wait 30 s for the page.
wait_for_ipc() {
  local start=$SECONDS answer=
  while ((SECONDS - start < 90)); do
    answer=$(js "$1" 'typeof __NOLU_IPC__ !== "undefined" && __NOLU_IPC__.ready.then(() => true)' 2>&1) &&
      [ "$answer" = true ] && return 0
    sleep 0.2
  done
  fail "the bridge of $1 did not come up in 90 s (last answer: $answer; the pages: $(page_urls))"
}

# wait_pet_listening: the pet page has laid the pet out and the program knows its
# event listeners (they are registered in the same turn that shows the pet; one
# command of that page answered after it means the program has taken them).
wait_pet_listening() {
  local i
  for ((i = 0; i < 150; i++)); do
    [ "$(js "$main" 'document.querySelector(".pet-dock")?.style.display !== "none" && !!document.querySelector(".plim-stack__face")')" = true ] &&
      break
    sleep 0.2
  done
  [ "$i" -lt 150 ] || fail "the pet page did not lay the pet out"
  js "$main" "__NOLU_IPC__.invoke('get_app_shortcuts').then(() => true)" >/dev/null
}

# show_in_main ROUTE: the pet window shows another page (a page without the pet leaves the window to
# the test); `main` then names it. The route is set once the pet page has shown: until its router's
# first navigation has ended, that navigation would put its own route back over the new one.
show_in_main() {
  wait_pet_listening
  js "$main" "location.hash = '#$1'; true" >/dev/null
  main="=app://localhost/index.html#$1"
  wait_for_ipc "$main"
}

# click_element WINDOW PAGE SELECTOR: a real click at the middle of the page's element, shown in that window.
click_element() {
  local xy x y origin
  xy=$(js "$2" "(() => { const r = document.querySelector('$3').getBoundingClientRect(); return Math.round((r.left + r.width / 2) * devicePixelRatio) + ' ' + Math.round((r.top + r.height / 2) * devicePixelRatio) })()" | tr -d '"')
  read -r x y <<<"$xy"
  origin=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x " " y}')
  xdotool mousemove $((${origin% *} + x)) $((${origin#* } + y)) click 1
}

panel='#/panel'
panel_window() { xdotool search --onlyvisible --name '^功能面板$' 2>/dev/null | head -n1; }
# wait_panel_shown TAB: the panel window is shown on that tab within 10 s.
wait_panel_shown() {
  local i
  for ((i = 0; i < 50; i++)); do
    [ -n "$(panel_window)" ] && [ "$(js "$panel" "document.querySelector('.panel-frame')?.dataset.activeTab ?? ''")" = "\"$1\"" ] && return 0
    sleep 0.2
  done
  fail "the panel did not show the $1 tab"
}
wait_panel_hidden() {
  local i
  for ((i = 0; i < 50; i++)); do
    [ -z "$(panel_window)" ] && return 0
    sleep 0.2
  done
  fail "the panel is still shown"
}
# click_panel SELECTOR: a real click at the middle of the panel page's element.
click_panel() {
  local win
  win=$(panel_window)
  [ -n "$win" ] || fail "no panel window to click"
  click_element "$win" "$panel" "$1"
}

# start_companion: starts the companion and waits for its pet window and pages.
start_companion() {
  start_program NoluMoxle
  wait_for_window "Nolu Moxle" 30 >/dev/null || fail "no visible 'Nolu Moxle' window"
  wait_for_ipc "$main"
  wait_for_ipc '#/about'
}

# wait_exit PID SECONDS: waits for the program to end; sets `status` (its exit code) and `took` (seconds).
wait_exit() {
  local pid=$1 limit=$2 start=$SECONDS i
  for ((i = 0; i < limit * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program still runs after ${limit} s"
  status=0
  wait "$pid" || status=$?
  took=$((SECONDS - start))
}

# expect_key_taken PROBE KEY: waits until the companion holds the global key (the probe cannot take it).
expect_key_taken() {
  local i
  for ((i = 0; i < 100; i++)); do
    "$1" try "$2" >/dev/null || break
    sleep 0.1
  done
  expect "$2 taken by the companion" "$("$1" try "$2" || true)" occupied
}

# The count the pet shows, and the key-press file of the global build.
count() { js "$main" 'document.querySelector(".pet-info__count")?.textContent ?? "none"'; }
# wait_count N: the count shown on the pet becomes N within 10 s.
wait_count() {
  local i shown
  for ((i = 0; i < 50; i++)); do
    shown=$(count)
    [ "$shown" = "\"$1\"" ] && return 0
    sleep 0.2
  done
  fail "the pet shows $shown, expected $1"
}
key_file() { echo "$HOME"/.config/com.fendral.nolumoxle.global/key_press_count_global-global-prod.dat; }
# The count stored in the key-press file (scrambled JSON {"t": count}).
stored_count() {
  node -e '
    const key = "*9S}=:=31|0V35iVmCyNM*{}K"
    const bytes = require("fs").readFileSync(process.argv[1])
    const text = Buffer.from(bytes.map((b, i) => b ^ key.charCodeAt(i % key.length))).toString()
    console.log(JSON.parse(text).t)' "$(key_file)"
}
wait_pet_ready() {
  wait_count "${1:-0}"
  wait_pet_listening
}

# let_in CALL...: each CALL, "PAGE COMMAND ARGS REASON", is a page's call of one of the program's own
# commands that its row takes from that page and then refuses for REASON (an argument missing or of the
# wrong type), so that it changes nothing.
let_in() {
  local call page command args reason got
  for call in "$@"; do
    read -r page command args reason <<<"$call"
    got=$(js "$page" "__NOLU_IPC__.invoke('$command', $args).then(() => 'accepted', (e) => 'refused: ' + e)")
    case "$got" in
      "\"refused: "*"$reason"*) echo "ok: $command from $page is let in" ;;
      *) fail "$command from $page $args: $got" ;;
    esac
  done
}

visible_windows() { xdotool search --onlyvisible --name '.*' 2>/dev/null | sort || true; }
# open_tray_menu: clicks the program's icon on the tray host and prints "ID X Y WIDTH HEIGHT" of the
# menu that shows, then "ICON_X ICON_Y" of the click on the next line.
open_tray_menu() {
  local tray before menu X Y WIDTH HEIGHT icon_x icon_y i
  tray=$(xdotool search --onlyvisible --class trayer | head -n 1) || true
  [ -n "$tray" ] || fail "no tray host window"
  eval "$(xdotool getwindowgeometry --shell "$tray")"
  icon_x=$((X + WIDTH / 2)) icon_y=$((Y + HEIGHT / 2))
  before=$(visible_windows)
  xdotool mousemove "$icon_x" "$icon_y" click 1
  for ((i = 0; i < 50; i++)); do
    menu=$(comm -13 <(echo "$before") <(visible_windows) | tail -n 1)
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || fail "no tray menu appeared"
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  echo "$menu $X $Y $WIDTH $HEIGHT"
  echo "$icon_x $icon_y"
}
