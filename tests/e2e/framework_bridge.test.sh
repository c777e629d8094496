# The framework around the companion: its window from the embedded pages, the
# command bridge in two windows, permissions, events, answers across a reload,
# frames, deep arguments and cookies across a restart.
source "$(dirname "$0")/lib.sh"

port=$(free_port)
export NOLU_REMOTE_DEBUGGING_PORT=$port
# plugin:test|hold keeps calls unanswered until plugin:test|release.
export NOLU_TEST_BRIDGE_PROBE=1
here=$(cd "$(dirname "$0")" && pwd)
# js PAGE_URL_PART EXPRESSION: evaluates in that page, prints the JSON result (fails on an exception).
js() { node --experimental-websocket "$here/cdp.mjs" "$port" "$1" "$2"; }
expect() { # expect WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got $2, expected $3"
  echo "ok: $1"
}

start_program NoluMoxle
window=$(wait_for_window "Nolu Moxle" 30) || fail "no visible 'Nolu Moxle' window"
# The page may still be loading when its window shows.
wait_for_main_page() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(js =app://localhost/index.html 'typeof __NOLU_IPC__ !== "undefined"' 2>/dev/null)" = true ] && return 0
    sleep 0.2
  done
}
wait_for_main_page
expect "main label" "$(js =app://localhost/index.html '__NOLU_IPC__.ready.then(() => __NOLU_IPC__.label)')" '"main"'

# The pet window: frameless (no title bar from the window manager) and with a drawn page.
# On a busy machine the first paint may come late: up to 30 s.
for ((i = 0; i < 60; i++)); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  screenshot "$NOLU_E2E_OUT/main.png"
  colours=$(distinct_colours "$NOLU_E2E_OUT/main.png" "${WIDTH}x${HEIGHT}+${X}+${Y}")
  [ "$colours" -gt 2 ] && break
  sleep 0.5
done
[ "$colours" -gt 2 ] || fail "main holds $colours colours: nothing drawn"
xprop -id "$window" _MOTIF_WM_HINTS | grep -q '0x2, 0x1, 0x0' || fail "main asks for decorations"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "main is not always on top"
echo "ok: main drawn ($colours colours), frameless, on top"

# The companion pre-creates its other windows hidden; a page can show one, and it
# answers commands with its own label.
expect "windows" "$(js =app://localhost/index.html '__NOLU_IPC__.invoke("plugin:window|get_all_windows").then((l) => l.sort())')" \
  '["about","login","main","oss-notice","panel","toast","update"]'
expect "about label" "$(js '#/about' '__NOLU_IPC__.ready.then(() => __NOLU_IPC__.invoke("plugin:app|name"))')" '"Nolu Moxle"'
expect "program command" "$(js '#/about' '__NOLU_IPC__.invoke("get_app_shortcuts").catch((e) => "rejected: " + e)')" \
  '{"gameMode":{"modifiers":0,"key":118},"switchScreen":{"modifiers":0,"key":119},"togglePet":{"modifiers":0,"key":120}}'
expect "show about" "$(js '#/about' '__NOLU_IPC__.invoke("plugin:window|show")')" null
about=$(wait_for_window "About Nolu Moxle" 10) || fail "the about window is not shown"
xprop -id "$about" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "about is in the taskbar"

# A window built by a page takes a free label: none that a capability grants
# anything to, neither a fixed window's that is not there (`setting`) nor
# another program's (`installer-shell`), so no page gives itself their grants.
for label in setting installer-shell; do
  expect "create $label" "$(js =app://localhost/index.html "__NOLU_IPC__.invoke('plugin:window|create', {options: {label: '$label',
    url: 'index.html?created=$label#/toast', width: 300, height: 200}}).then(() => 'accepted', (e) => 'refused: ' + e)")" \
    "\"refused: window label \\\"$label\\\" is reserved for a window of the program; a page may not create it\""
done
expect "create" "$(js =app://localhost/index.html '__NOLU_IPC__.invoke("plugin:window|create", {options: {label: "created-1",
  url: "index.html?created=1#/toast", title: "Created", width: 300, height: 200, decorations: false, skipTaskbar: true}})')" null
expect "created label" "$(js '?created=1' '__NOLU_IPC__.ready.then(() => __NOLU_IPC__.label)')" '"created-1"'
expect "windows after creating" "$(js =app://localhost/index.html '__NOLU_IPC__.invoke("plugin:window|get_all_windows").then((l) => l.sort())')" \
  '["about","created-1","login","main","oss-notice","panel","toast","update"]'

# Refusals name the command; bad calls are answered, never dropped.
expect "denied" "$(js '#/about' '__NOLU_IPC__.invoke("plugin:process|exit", {code: 3}).catch((e) => e)')" \
  '"command plugin:process|exit not allowed on window \"about\""'
expect "denied by deny entry" "$(js =app://localhost/index.html '__NOLU_IPC__.invoke("plugin:window|internal_toggle_maximize").catch((e) => e)')" \
  '"command plugin:window|internal_toggle_maximize not allowed on window \"main\""'
expect "unknown key" "$(js =app://localhost/index.html '__NOLU_IPC__.invoke("plugin:window|nope").catch((e) => e)')" \
  '"command plugin:window|nope not found"'
expect "non-object args" "$(js =app://localhost/index.html '__NOLU_IPC__.invoke("plugin:app|name", [1]).catch((e) => e)')" \
  '"the arguments of command plugin:app|name must be a JSON object, not array"'
expect "unregistered plugin" "$(js =app://localhost/index.html '__NOLU_IPC__.invoke("plugin:image|size").catch((e) => e)')" \
  '"plugin image not available"'

# An event emitted by one page goes out natively to every listening window, sender included.
js =app://localhost/index.html 'window.got = []; __NOLU_IPC__.listen("ping", (e) => got.push(e.payload)).then(() => true)' >/dev/null
js '#/about' 'window.got = []; __NOLU_IPC__.listen("ping", (e) => got.push(e.payload)).then(() => true)' >/dev/null
js '#/about' '__NOLU_IPC__.emit("ping", {n: 1}); true' >/dev/null
sleep 0.5
expect "main got" "$(js =app://localhost/index.html 'got')" '[{"n":1}]'
expect "about got" "$(js '#/about' 'got')" '[{"n":1}]'
# emitTo reaches one window; an unlistened page gets nothing.
js =app://localhost/index.html '__NOLU_IPC__.emitTo("about", "ping", 2); true' >/dev/null
sleep 0.5
expect "emitTo about" "$(js '#/about' 'got')" '[{"n":1},2]'
expect "emitTo not main" "$(js =app://localhost/index.html 'got')" '[{"n":1}]'
# The events only the program sends are refused from every page, to all or to
# one window: the toast page cannot quit the program through the pet page, nor
# press keys in its name. An event that every page sends still goes.
native_only=$(cat <<'EOF'
Promise.all([['emit', 'tray-quit', {}], ['emit_to', 'tray-quit', {target: 'main'}], ['emit', 'dock-open-panel', {payload: 'bag'}],
  ['emit_to', 'key-release', {target: 'main', payload: 'A'}], ['emit', 'about-open', {}], ['emit', 'plim-toast-ping', {}]].map(
  ([command, event, args]) => __NOLU_IPC__.invoke('plugin:event|' + command, {event, ...args}).then(() => event + ': accepted', (e) => e)))
EOF
)
refusal() { printf '"event \\"%s\\" is sent only by the program; a page may not emit it"' "$1"; }
expect "events only the program sends" "$(js =app://localhost/index.html#/toast "$native_only")" \
  "[$(refusal tray-quit),$(refusal tray-quit),$(refusal dock-open-panel),$(refusal key-release),$(refusal about-open),\"plim-toast-ping: accepted\"]"
kill -0 "${program_pids[-1]}" 2>/dev/null || fail "the program ended on a page's tray-quit"
expect "alive after a page's tray-quit" "$(js =app://localhost/index.html '__NOLU_IPC__.invoke("plugin:app|name")')" '"Nolu Moxle"'

# A reloaded page lost its listeners: no event reaches it, and nothing fails.
js '#/about' 'location.reload(); true' >/dev/null
sleep 2
js '#/about' '__NOLU_IPC__.ready.then(() => { window.got = "fresh"; return true })' >/dev/null
js =app://localhost/index.html '__NOLU_IPC__.emit("ping", 3); true' >/dev/null
sleep 0.5
expect "reloaded page" "$(js '#/about' 'got')" '"fresh"'

# reload_page URL_PART: reloads that page and waits until its new document is ready.
reload_page() {
  local i
  js "$1" 'window.oldDocument = true; setTimeout(() => location.reload(), 0); true' >/dev/null
  for ((i = 0; i < 100; i++)); do
    sleep 0.2
    [ "$(js "$1" 'window.oldDocument === undefined && __NOLU_IPC__.ready.then(() => true)' 2>/dev/null)" = true ] && return 0
  done
  fail "$1 did not load again"
}

# Answers belong to the document that called: call and channel ids restart in
# every document, so answers released after a reload must not settle the new
# document's calls that happen to have the same ids. 100 calls on each side
# make the id ranges overlap, whatever the page's own calls at start-up.
hold_calls() { # hold_calls VALUE: 100 held calls, each with its own channel
  js '#/about' "window.messages = []; window.calls = Array.from({length: 100}, () =>
    __NOLU_IPC__.invoke('plugin:test|hold', {value: '$1', onEvent: __NOLU_IPC__.channel((m) => messages.push(m))}));
    __NOLU_IPC__.invoke('plugin:test|held')"
}
reload_page '#/about'
expect "old calls held" "$(hold_calls old)" 100
reload_page '#/about'
expect "new calls held" "$(hold_calls new)" 200
expect "all released" "$(js '#/about' '__NOLU_IPC__.invoke("plugin:test|release")')" 200
expect "new calls settled by their own answers" \
  "$(js '#/about' 'Promise.all(calls).then((values) => [values.length, values.filter((v) => v === "new").length])')" '[100,100]'
expect "channel messages of the new document only" \
  "$(js '#/about' 'new Promise((r) => setTimeout(r, 300)).then(() => [messages.length, messages.filter((m) => m === "new").length])')" '[100,100]'

# The calls of one turn travel in one message, and the program's reply to it
# carries every answer it gave at once, refusals included; a call it answers
# later (a held one) is answered on its own.
one_turn=$(cat <<'EOF'
new Promise((resolve) => {
  const t = qt.webChannelTransport, send = t.send, onmessage = t.onmessage
  let sent = 0, got = 0
  t.send = (data) => { sent += 1; return send.call(t, data) }
  t.onmessage = (message) => { got += 1; return onmessage.call(t, message) }
  const rejected = (e) => 'rejected: ' + e
  const held = __NOLU_IPC__.invoke('plugin:test|hold', { value: 'later' })
  Promise.all([
    __NOLU_IPC__.invoke('plugin:app|name'),
    __NOLU_IPC__.invoke('get_app_shortcuts').then((s) => Object.keys(s).length),
    __NOLU_IPC__.invoke('no_such_command').catch(rejected),
    __NOLU_IPC__.invoke('plugin:window|set_size', { value: 3 }).catch(rejected),
  ]).then((answers) => {
    const counts = [sent, got]
    t.send = send
    t.onmessage = onmessage
    __NOLU_IPC__.invoke('plugin:test|release')
    held.then((value) => resolve({ answers, counts, held: value }))
  })
})
EOF
)
expect "one message each way for a turn's calls" "$(js '#/about' "$one_turn")" \
  '{"answers":["Nolu Moxle",3,"rejected: command no_such_command not found","rejected: expected an object {type, ...}"],"counts":[1,1],"held":"later"}'

# The bridge is in main frames only: a frame of our own origin (or one that
# inherits it) has neither the page API nor a channel transport of its own.
expect "frames" "$(js =app://localhost/index.html 'Promise.all(["index.html?frame=1#/about", "about:blank", null].map((src) =>
  new Promise((resolve) => {
    const frame = document.createElement("iframe")
    if (src) frame.src = src
    else frame.srcdoc = "<p>inline</p>"
    frame.onload = () => {
      const w = frame.contentWindow
      resolve([w.origin === window.origin || w.origin, typeof w.__NOLU_IPC__, typeof w.qt])
      frame.remove()
    }
    document.body.appendChild(frame)
  })))')" '[[true,"undefined","undefined"],[true,"undefined","undefined"],[true,"undefined","undefined"]]'

# Arguments nested deeper than 128 levels are refused before they are built (an
# event payload here, sent past JSON.stringify as any page script could), and
# the program answers the next call.
expect "deep arguments" "$(js =app://localhost/index.html 'const deep = "{\"event\":\"ping\",\"payload\":" + "[".repeat(150000) + "]".repeat(150000) + "}"
  const stringify = JSON.stringify
  JSON.stringify = () => { JSON.stringify = stringify; return deep }
  __NOLU_IPC__.invoke("plugin:event|emit", {}).catch((e) => e)')" \
  '"the arguments of command plugin:event|emit are nested deeper than 128 levels"'
expect "alive after deep arguments" "$(js =app://localhost/index.html '__NOLU_IPC__.invoke("plugin:app|name")')" '"Nolu Moxle"'

# A message the page script did not build, as any page script could send: a
# call id that no page number holds exactly is refused (answered with the id as
# sent), a message of more calls than one may carry is refused call by call, and
# the program answers the calls after them. The page script sends a longer turn
# in parts.
odd_ids=$(cat <<'EOF'
new Promise((resolve) => {
  const t = qt.webChannelTransport, onmessage = t.onmessage, stringify = JSON.stringify
  const replies = []
  t.onmessage = (message) => {
    try {
      const m = JSON.parse(message.data)
      if (m.type === 10 && typeof m.data === 'string') replies.push(m.data)
    } catch {}
    return onmessage.call(t, message)
  }
  const extra = [[1e300, 'plugin:app|name', '{}'], [-1, 'plugin:app|name', '{}'], [2.5, 'plugin:app|name', '{}']]
  JSON.stringify = (value) => {
    JSON.stringify = stringify
    return stringify(value).slice(0, -1) + ',' + stringify(extra).slice(1)
  }
  __NOLU_IPC__.invoke('plugin:app|name').then((name) => {
    t.onmessage = onmessage
    resolve([name, JSON.parse(replies[replies.length - 1]).slice(1)])
  })
})
EOF
)
expect "call ids out of range" "$(js '#/about' "$odd_ids")" \
  '["Nolu Moxle",[[1e+300,false,"call id 1e+300 refused: ids are integers from 0 to 9007199254740991"],[-1,false,"call id -1 refused: ids are integers from 0 to 9007199254740991"],[2.5,false,"call id 2.5 refused: ids are integers from 0 to 9007199254740991"]]]'
huge_message=$(cat <<'EOF'
new Promise((resolve) => {
  const stringify = JSON.stringify
  const extra = Array.from({ length: 5000 }, (_, i) => [1e9 + i, 'plugin:event|emit', '{"event":"ping","payload":"flood"}'])
  JSON.stringify = (value) => {
    JSON.stringify = stringify
    return stringify(value).slice(0, -1) + ',' + stringify(extra).slice(1)
  }
  __NOLU_IPC__.invoke('plugin:app|name').catch((e) => 'rejected: ' + e).then(resolve)
})
EOF
)
js =app://localhost/index.html 'window.got = []; true' >/dev/null
expect "a message of too many calls" "$(js '#/about' "$huge_message")" \
  '"rejected: a message of 5001 calls refused: at most 4096 calls travel in one message"'
expect "none of its calls ran" "$(js =app://localhost/index.html 'new Promise((r) => setTimeout(r, 300)).then(() => got.length)')" 0
expect "a long turn of the page API" "$(js '#/about' 'Promise.all(Array.from({length: 5000}, () =>
  __NOLU_IPC__.invoke("plugin:app|name"))).then((names) => names.filter((n) => n === "Nolu Moxle").length)')" 5000

# A page holds a bounded number of listeners; past it a listen is refused and
# the page's other listeners still hear their events. A new document starts empty.
expect "listeners past the bound" "$(js '#/about' 'window.got = []; __NOLU_IPC__.listen("ping", (e) => got.push(e.payload)).then(() =>
  Promise.allSettled(Array.from({length: 5000}, () => __NOLU_IPC__.listen("flood", () => {})))).then((results) => {
    const refused = results.filter((r) => r.status === "rejected")
    return [results.length - refused.length <= 4096, refused.length >= 904, [...new Set(refused.map((r) => r.reason))]]
  })')" \
  '[true,true,["command plugin:event|listen failed: window about holds 4096 listeners, the most a page may register; unlisten some first"]]'
js =app://localhost/index.html '__NOLU_IPC__.emit("ping", "still"); true' >/dev/null
expect "a full page still hears" "$(js '#/about' 'new Promise((r) => setTimeout(r, 300)).then(() => got)')" '["still"]'
reload_page '#/about'
expect "listen after a reload" "$(js '#/about' '__NOLU_IPC__.listen("flood", () => {}).then(() => true)')" true

# Event names are bounded: a name past 256 bytes is refused by emit, emit_to,
# listen and unlisten with its length (not its text), and 4096 listens of 16 KiB
# names leave the program's memory alone.
long_names=$(cat <<'EOF'
const name = (n) => 'n'.repeat(n)
const tried = (command, event, args) =>
  __NOLU_IPC__.invoke('plugin:event|' + command, {event, ...args}).then(() => command + ' ' + event.length + ': accepted', (e) => e)
Promise.all([tried('emit', name(16384), {payload: 1}), tried('emit_to', name(16384), {target: 'main', payload: 1}),
  tried('listen', name(16384), {handler: 1}), tried('unlisten', name(16384), {eventId: 1}), tried('listen', name(257), {handler: 2}),
  tried('listen', name(256), {handler: 3}), tried('unlisten', name(256), {eventId: 3})])
EOF
)
too_long() { printf '"an event name of %s bytes refused: at most 256 bytes"' "$1"; }
expect "long event names" "$(js '#/about' "$long_names")" \
  "[$(too_long 16384),$(too_long 16384),$(too_long 16384),$(too_long 16384),$(too_long 257),\"listen 256: accepted\",\"unlisten 256: accepted\"]"
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/${program_pids[-1]}/status"; }
reload_page '#/about'
before_kib=$(rss_kib)
# In eight evaluations of 512 (8 MiB of names each), each well inside the driver's limit on a busy machine.
refused=0
for ((part = 0; part < 8; part++)); do
  got=$(js '#/about' "(async () => {
    let refused = 0
    for (let batch = $((part * 8)); batch < $((part * 8 + 8)); batch++) {
      const results = await Promise.allSettled(Array.from({length: 64}, (_, i) =>
        __NOLU_IPC__.listen('n'.repeat(16380) + String(batch * 64 + i).padStart(4, '0'), () => {})))
      refused += results.filter((r) => r.status === 'rejected').length
    }
    return refused
  })()") || fail "4096 listens of 16 KiB names, part $part: $got"
  refused=$((refused + got))
done
grown_mib=$((($(rss_kib) - before_kib) / 1024))
echo "4096 listens of 16 KiB names: $refused refused, the program grew by $grown_mib MiB"
expect "4096 listens of 16 KiB names refused" "$refused" 4096
[ "$grown_mib" -lt 32 ] || fail "4096 listens of 16 KiB names grew the program by $grown_mib MiB"

# Cookies set by a page outlive the program.
js =app://localhost/index.html 'document.cookie = "kept=yes; max-age=3600"; document.cookie = "gone=1; max-age=0"; document.cookie = "session=1"; document.cookie' >/dev/null
expect "cookie now" "$(js =app://localhost/index.html 'document.cookie')" '"kept=yes; session=1"'
stop_programs
program_pids=()
start_program NoluMoxle
wait_for_window "Nolu Moxle" 30 >/dev/null || fail "no window after the restart"
wait_for_main_page
expect "cookie after restart" "$(js =app://localhost/index.html '__NOLU_IPC__.ready.then(() => document.cookie)')" '"kept=yes"'

# The maintenance exit waits for the pet page to save its clicks; only the pet
# page's answer ends that wait. Here the pet page's messages are held back (as
# a busy page's are) until the about page, told the request's id, has answered
# in its name: the program still waits, so what the pet page sends then (a
# save of its own) is written before the program ends.
js '#/about' 'window.forger = new BroadcastChannel("forge"); forger.onmessage = (e) =>
  __NOLU_IPC__.invoke("plugin:event|emit", {event: "plim-persist-clicks-done", payload: {requestId: e.data}})
    .finally(() => forger.postMessage("answered")); true' >/dev/null
hold_pet=$(cat <<'EOF'
__NOLU_IPC__.listen('plim-persist-clicks-before-exit', (e) => {
  const forger = new BroadcastChannel('forge')
  const t = qt.webChannelTransport, send = t.send, held = []
  t.send = (data) => held.push(data)
  // The save goes first: the pet page's own answer, among the held messages, ends the wait.
  forger.onmessage = () => {
    t.send = send
    __NOLU_IPC__.invoke('save_key_press_count', { count: 7, environment: 'e2e' })
      .finally(() => held.forEach((data) => send.call(t, data)))
  }
  forger.postMessage(e.payload.requestId)
}).then(() => true)
EOF
)
expect "pet page held" "$(js =app://localhost/index.html "$hold_pet")" true
companion=${program_pids[-1]}
js '#/update' '__NOLU_IPC__.invoke("exit_maintenance_app"); true' >/dev/null
for ((i = 0; i < 100; i++)); do kill -0 "$companion" 2>/dev/null || break; sleep 0.1; done
kill -0 "$companion" 2>/dev/null && fail "the maintenance exit did not end the program"
ls "$HOME"/.config/com.fendral.nolumoxle.*/key_press_count_e2e.dat >/dev/null 2>&1 ||
  fail "the program ended on the about page's answer before the pet page's save"
echo "ok: another window's answer does not end the click-save wait"
