# The companion's start: its log has the start-up lines, the six hidden
# windows exist with their titles and sizes, the about window opens at start
# and, ticked and confirmed, not at the next one, and every web view renders
# at its window's scale factor, also after a reload; no GL driver is loaded
# and the pages share render processes; the thread that takes later starts
# over sleeps while none comes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

start_companion
expect "windows" "$(js "$main" '__NOLU_IPC__.invoke("plugin:window|get_all_windows")')" \
  '["about","login","main","oss-notice","panel","toast","update"]'

log=$(program_log)
grep -qE '^\[[0-9-]+\]\[[0-9:]+\]\[INFO\]\[native\] \[startup\] Nolu Moxle [0-9.]+ starting pid='"$last_pid"'$' <<<"$log" \
  || fail "no start line in the program log: $log"
grep -q '\[INFO\]\[native\] \[startup\] ready$' <<<"$log" || fail "no ready line in the program log: $log"
echo "ok: start-up lines in the program log"

# Everything is drawn in software: the GL driver (a software GL and its shader
# compiler here) is never loaded.
gl_driver=$(grep -oE '/[^ ]*(/dri/|libLLVM)[^ ]*' "/proc/$last_pid/maps" | sort -u || true)
[ -z "$gl_driver" ] || fail "the companion loaded a GL driver: $gl_driver"
echo "ok: no GL driver loaded"

# With the logical sizes they are built with (scale 1 here), centred on the pet
# window's 1920x1080 monitor; login and toast cover it. The notice and about pages
# retitle their windows in the interface language (English here) once mounted.
about_title="About Nolu Moxle"
for spec in "功能面板:1100:760:410:160" "登录:1920:1080:0:0" "强制更新:580:600:670:240" "Toast:1920:1080:0:0" \
            "Open-Source Notice:880:720:520:180" "$about_title:880:720:520:180"; do
  IFS=: read -r title width height x y <<<"$spec"
  for _ in $(seq 1 50); do
    id=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || fail "no window titled $title among $(xdotool search --name . getwindowname %@ 2>/dev/null | sort -u | tr "\n" "|")"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  [ "$WIDTH $HEIGHT $X $Y" = "$width $height $x $y" ] || fail "$title is ${WIDTH}x${HEIGHT}+$X+$Y, expected ${width}x${height}+$x+$y"
  # The toast layer is shown by its warm-up and the about window by the pet page at
  # start; the others stay hidden.
  [ "$title" = Toast ] || [ "$title" = "$about_title" ] || ! xdotool search --onlyvisible --name "^${title}\$" >/dev/null || fail "$title is visible"
done
echo "ok: six windows with their titles, sizes and places"
# The pet page opens the about window once it has laid itself out.
for _ in $(seq 1 40); do
  xdotool search --onlyvisible --name "^$about_title\$" >/dev/null && break
  sleep 0.5
done
about=$(xdotool search --onlyvisible --name "^$about_title\$" 2>/dev/null | head -n1 || true)
[ -n "$about" ] || fail "the about window was not opened at start"
sleep 0.5
screenshot "$NOLU_E2E_OUT/about-at-start.png"
echo "ok: the about window opened at start"

# The seven pages run in the engine's low-memory mode, which lets them share
# render processes (a render process is one with a compositor thread).
renderers=0
tree=$(pgrep -P "$last_pid" || true)
for pid in $tree $(for child in $tree; do pgrep -P "$child" || true; done); do
  grep -qx Compositor /proc/"$pid"/task/*/comm 2>/dev/null && renderers=$((renderers + 1))
  # Each of the engine's processes gives the free tops of its threads' heaps back instead of keeping them.
  grep -qz '^GLIBC_TUNABLES=.*glibc\.malloc\.mmap_threshold=131072' /proc/"$pid"/environ ||
    fail "the engine's process $pid ($(cat /proc/"$pid"/comm)) runs without the heap limit"
done
[ "$renderers" -ge 1 ] && [ "$renderers" -lt 7 ] || fail "$renderers render processes for the seven pages"
echo "ok: the seven pages share $renderers render processes, each of them with the heap limit"

# Context switches of the program's thread of that name.
thread_switches() {
  local task
  task=$(grep -lx "$1" /proc/"$last_pid"/task/*/comm 2>/dev/null | head -n1) || true
  [ -n "$task" ] || fail "no thread named $1 in the companion"
  awk '/ctxt_switches/ { n += $2 } END { print n }' "${task%/comm}/status"
}
before=$(thread_switches instance-server)
sleep 3
woken=$(( $(thread_switches instance-server) - before ))
[ "$woken" -le 1 ] || fail "the instance thread woke $woken times in 3 s with no start to take over"
echo "ok: the instance thread slept"

# Ticked and confirmed, it stays away at the next start (checked after the restart below).
click_element "$about" '#/about' '.about-skip__box'
expect "box ticked" "$(js '#/about' "document.querySelector('.about-skip__box').checked")" true
click_element "$about" '#/about' '.about-confirm'
for _ in $(seq 1 25); do
  xdotool search --onlyvisible --name "^$about_title\$" >/dev/null || break
  sleep 0.2
done
! xdotool search --onlyvisible --name "^$about_title\$" >/dev/null || fail "confirm did not close the about window"
# page_value_within PAGE EXPRESSION EXPECTED: the expression's value in the page once it is EXPECTED,
# or after 10 s.
page_value_within() {
  local i got
  for ((i = 0; i < 50; i++)); do
    got=$(js "$1" "$2")
    [ "$got" = "$3" ] && break
    sleep 0.2
  done
  echo "$got"
}
page_size_within() { page_value_within "$1" 'innerWidth + "x" + innerHeight' "\"$2\"" | tr -d '"'; }
# Closed, it keeps no images of its page: the page is folded to one pixel until it is shown again.
expect "the closed about window's page folded" "$(page_size_within '#/about' 1x1)" 1x1
expect "shown again" "$(js '#/about' '__NOLU_IPC__.invoke("plugin:window|show")')" null
expect "it lays out at its size" "$(page_size_within '#/about' 880x720)" 880x720
expect "hidden again" "$(js '#/about' '__NOLU_IPC__.invoke("plugin:window|hide")')" null
# Opened again soon after, it shows the page it kept; left closed a while, it lets the page go and
# loads it afresh when opened again, drawn whole.
js '#/about' 'window.keptPage = true; true' >/dev/null
open_about() { expect "$1" "$(js "$main" '__NOLU_IPC__.invoke("open_about_window")')" null; }
close_about() { expect "$1" "$(js '#/about' '__NOLU_IPC__.invoke("close_about_window")')" null; }
open_about "opened again soon"
expect "it kept its page" "$(page_value_within '#/about' 'String(window.keptPage)' '"true"')" '"true"'
close_about "closed"
sleep 12
open_about "opened again after a while"
wait_for_ipc '#/about'
expect "its page loaded afresh, at its size" \
  "$(page_value_within '#/about' 'String(window.keptPage) + " " + innerWidth + "x" + innerHeight' '"undefined 880x720"')" \
  '"undefined 880x720"'
expect "showing its article" "$(page_value_within '#/about' 'document.querySelector(".about-title")?.textContent.trim()' "\"$about_title\"")" \
  "\"$about_title\""
sleep 0.5
screenshot "$NOLU_E2E_OUT/about-reloaded.png"
colours=$(distinct_colours "$NOLU_E2E_OUT/about-reloaded.png" 880x720+520+180)
[ "$colours" -gt 20 ] || fail "the about window opened again is not drawn: $colours colours"
echo "ok: drawn ($colours colours)"
close_about "closed again"
# Set-up registered the records the commands take.
expect "maintenance record" "$(js "$main" '__NOLU_IPC__.invoke("has_maintenance_notice")')" false
# Without its record the command would answer with an error instead.
expect "passthrough record" "$(js "$main" '__NOLU_IPC__.invoke("set_main_swallow_mouse", {enabled: false}).catch((e) => e)')" \
  null
for label in panel login update oss-notice; do
  expect "$label hidden" "$(js "$main" "__NOLU_IPC__.invoke('plugin:window|is_visible', {label: '$label'})")" false
  # Never shown yet, it holds no drawing of its window's size: its page is folded to one pixel.
  expect "$label folded until shown" "$(js "#/$label" 'innerWidth + "x" + innerHeight')" '"1x1"'
done
expect "toast shown by its warm-up" "$(js "$main" "__NOLU_IPC__.invoke('plugin:window|is_visible', {label: 'toast'})")" true

# A monitor at scale 1.5: pages lay out in logical pixels, zoomed to the physical window.
stop_programs
export NOLU_TEST_SCALE=1.5
start_companion
# The pet page makes its window cover the 1920 px monitor: 1280 logical pixels.
scaled_width() { page_value_within "$1" '[devicePixelRatio, innerWidth]' "$2"; }
main_width() { scaled_width "$main" '[1.5,1280]'; }
expect "main at 1.5" "$(main_width)" '[1.5,1280]'
# The pet page has laid itself out, after which it would open the about window.
sleep 2
! xdotool search --onlyvisible --name "^$about_title\$" >/dev/null || fail "the about window came back after tick, confirm and restart"
expect "about hidden after the restart" "$(js "$main" "__NOLU_IPC__.invoke('plugin:window|is_visible', {label: 'about'})")" false
# Shown, it lays out at its window's logical width.
expect "show about" "$(js '#/about' '__NOLU_IPC__.invoke("plugin:window|show")')" null
expect "about at 1.5" "$(scaled_width '#/about' '[1.5,880]')" '[1.5,880]'
expect "hide about" "$(js '#/about' '__NOLU_IPC__.invoke("plugin:window|hide")')" null
js "$main" 'location.reload(); true' >/dev/null
sleep 1
wait_for_ipc "$main"
expect "main after reload" "$(main_width)" '[1.5,1280]'
