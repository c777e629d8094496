# The companion's start: its log has the start-up lines, the six hidden
# windows exist with their titles and sizes, and every web view renders at
# its window's scale factor, also after a reload.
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

# With the titles and logical sizes they are built with (scale 1 here), centred on the
# pet window's 1920x1080 monitor; login and toast cover it.
for spec in "功能面板:1100:760:410:160" "登录:1920:1080:0:0" "强制更新:580:600:670:240" "Toast:1920:1080:0:0" \
            "开源组件声明:880:720:520:180" "关于Nolu Moxle:880:720:520:180"; do
  IFS=: read -r title width height x y <<<"$spec"
  id=$(xdotool search --name "^${title}\$" | head -n 1) || true
  [ -n "$id" ] || fail "no window titled $title"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  [ "$WIDTH $HEIGHT $X $Y" = "$width $height $x $y" ] || fail "$title is ${WIDTH}x${HEIGHT}+$X+$Y, expected ${width}x${height}+$x+$y"
  # The toast layer is shown by its warm-up and the about window by the pet page at
  # start; the others stay hidden.
  [ "$title" = Toast ] || [ "$title" = "关于Nolu Moxle" ] || ! xdotool search --onlyvisible --name "^${title}\$" >/dev/null || fail "$title is visible"
done
echo "ok: six windows with their titles, sizes and places"
# The pet page opens the about window once it has laid itself out.
for _ in $(seq 1 40); do
  xdotool search --onlyvisible --name "^关于Nolu Moxle\$" >/dev/null && break
  sleep 0.5
done
xdotool search --onlyvisible --name "^关于Nolu Moxle\$" >/dev/null || fail "the about window was not opened at start"
# Set-up registered the records the commands take.
expect "maintenance record" "$(js "$main" '__NOLU_IPC__.invoke("has_maintenance_notice")')" false
# Without its record the command would answer with an error instead.
expect "passthrough record" "$(js "$main" '__NOLU_IPC__.invoke("set_main_swallow_mouse", {enabled: false}).catch((e) => e)')" \
  null
for label in panel login update oss-notice; do
  expect "$label hidden" "$(js "$main" "__NOLU_IPC__.invoke('plugin:window|is_visible', {label: '$label'})")" false
done
expect "toast shown by its warm-up" "$(js "$main" "__NOLU_IPC__.invoke('plugin:window|is_visible', {label: 'toast'})")" true

# A monitor at scale 1.5: pages lay out in logical pixels, zoomed to the physical window.
stop_programs
export NOLU_TEST_SCALE=1.5
start_companion
# The pet page makes its window cover the 1920 px monitor: 1280 logical pixels.
main_width() {
  local i got
  for ((i = 0; i < 50; i++)); do
    got=$(js "$main" '[devicePixelRatio, innerWidth]')
    [ "$got" = '[1.5,1280]' ] && break
    sleep 0.2
  done
  echo "$got"
}
expect "main at 1.5" "$(main_width)" '[1.5,1280]'
expect "about at 1.5" "$(js '#/about' '[devicePixelRatio, innerWidth]')" '[1.5,880]'
js "$main" 'location.reload(); true' >/dev/null
sleep 1
wait_for_ipc "$main"
expect "main after reload" "$(main_width)" '[1.5,1280]'
