# Keys and clicks anywhere on the desktop reach the pet window `main` as
# "key-press"/"key-release" and, away from the pet, "global-clap-mouse", and
# no other window.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

listen_all='window.got = []; Promise.all(["key-press", "key-release", "mouse-button", "global-clap-mouse", "mouse-move"]
  .map((name) => __NOLU_IPC__.listen(name, (e) => got.push([name, e.payload])))).then(() => true)'
events_except_moves='got.filter(([name]) => name !== "mouse-move")
  .map(([name, p]) => (typeof p === "object" ? [name, p.button, p.action] : [name, p]))'

start_companion
wait_for_ipc '#/panel'
xdotool mousemove 20 20
sleep 0.3
for page in "$main" '#/about' '#/panel'; do
  out=$(js "$page" "$listen_all") || fail "cannot listen in $page: $out"
done

xdotool key a
xdotool click 1
sleep 1
expect "main got" "$(js "$main" "$events_except_moves")" \
  '[["key-press","KeyA"],["key-release","KeyA"],["global-clap-mouse","left","press"]]'

# Relative moves go through the input devices as a hand on the mouse does (an absolute warp would not).
xdotool mousemove_relative 100 50
sleep 0.3
xdotool mousemove_relative 5 5
sleep 0.5
expect "main got moves" "$(js "$main" 'got.filter(([name]) => name === "mouse-move").map(([, p]) => [p.x, p.y])')" \
  '[[120,70],[125,75]]'
expect "about got nothing" "$(js '#/about' 'got')" '[]'
expect "panel got nothing" "$(js '#/panel' 'got')" '[]'
