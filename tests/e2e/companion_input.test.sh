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

# Keys typed fast: every press and release reaches the pet in its order, and
# those that waited together in the program travel to the page together (a
# key's press and release come at once), not in a message of the channel each.
count_key_messages='window.keyMessages = 0; const transport = qt.webChannelTransport, inner = transport.onmessage;
  transport.onmessage = (m) => { if (String(typeof m.data === "string" ? m.data : JSON.stringify(m.data)).includes("\"key-")) keyMessages++; inner(m) };
  got.length = 0; true'
js "$main" "$count_key_messages" >/dev/null || fail "cannot watch the pet page's channel"
keys="a b c d e f g h i j k l m n o p q r s t"
xdotool key --delay 0 $keys
sleep 1
expected=$(for k in $keys; do printf '["key-press","Key%s"],["key-release","Key%s"],' "${k^^}" "${k^^}"; done)
expect "20 keys typed fast" "$(js "$main" "$events_except_moves")" "[${expected%,}]"
messages=$(js "$main" 'keyMessages')
[ "$messages" -lt 40 ] || fail "the 40 key events took $messages messages of the channel"
echo "ok: the 40 key events came in $messages messages"

# Keys faster than any hand types (a macro, 200 a second, each released at
# once): every press and release still reaches the pet in its order, and they
# travel a frame's worth at a time, not one or two to a message of the channel.
js "$main" 'keyMessages = 0; got.length = 0; true' >/dev/null
"$NOLU_BIN_DIR/nolu_key_injector" --own-window 200 5000 >/dev/null || fail "cannot type the burst"
sleep 1
expected=$(for i in $(seq 1 200); do printf '["key-press","KeyA"],["key-release","KeyA"],'; done)
expect "200 keys at a macro's pace" "$(js "$main" "$events_except_moves")" "[${expected%,}]"
messages=$(js "$main" 'keyMessages')
[ "$messages" -lt 200 ] || fail "the 400 key events of a burst took $messages messages of the channel"
echo "ok: the 400 key events of a burst came in $messages messages"
