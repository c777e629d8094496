# The transfers of several windows to a host that accepts the connection and
# never answers. While the pet and panel pages each hold sixteen update checks
# there, the update window's installer download from a closed port (which
# fails at once) answers within 2 s: windows whose transfers hang never keep
# another window's first transfer from starting. Then the pet page attaches its
# channel again and again from page script, asking for sixteen more checks each
# time: its window's share holds across its documents (the calls past it are
# refused with the reason), and the checks its earlier documents still waited
# for give their places back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"
source "$(dirname "$0")/silent_host_lib.sh"

start_companion
wait_pet_listening
wait_for_ipc "$panel"

# hang PAGE: the page asks the silent host for sixteen update checks, which never answer.
hang() {
  js "$1" "window.checks = []
    for (let i = 0; i < 16; i++)
      __NOLU_IPC__.invoke('check_app_update', {endpoint: 'https://127.0.0.1:$silent_port/latest-' + i + '.json'})
        .then(() => checks.push('answered'), (e) => checks.push(String(e))); true" >/dev/null
}
hang "$main"
hang "$panel"
# Each of the four transfer workers holds one of them at least.
within 10000 "the pages' update checks connect to the silent host" '(($(accepted) >= 4))' >/dev/null

# ---- the update window's first transfer starts at once ----
expect "update window opened" "$(js "$main" "__NOLU_IPC__.invoke('open_update_window',
  {detail: {currentVersion: '1.0.0', newVersion: '1.0.5', notes: 'Better pets'}}).then((shown) => shown)")" true
update='#/update'
wait_for_ipc "$update"
closed_port=$(free_port)
js "$update" "window.downloaded = null; const start = performance.now()
  __NOLU_IPC__.invoke('download_and_open_installer', {url: 'https://127.0.0.1:$closed_port/setup.exe'})
    .then(() => ['answered', ''], (e) => ['refused', String(e)])
    .then(([answer, reason]) => { downloaded = {answer, reason, ms: Math.round(performance.now() - start)} }); true" >/dev/null
# Generous: with the fault the download waits until a check ends at its limit.
within 60000 "the update window's download answers" '[ "$(js "$update" "downloaded !== null")" = true ]' >/dev/null
downloaded=$(js "$update" downloaded)
field() { node -e 'console.log(JSON.parse(process.argv[1])[process.argv[2]])' "$1" "$2"; }
expect "the update window's download from a closed port" "$(field "$downloaded" answer)" refused
(($(field "$downloaded" ms) < 2000)) ||
  fail "the update window's download took $(field "$downloaded" ms) ms while the pet's and the panel's checks hang"
expect "the pages' checks still hang" "$(js "$main" 'checks.length') $(js "$panel" 'checks.length')" "0 0"
echo "ok: the update window's download answered in $(field "$downloaded" ms) ms while $(accepted) checks hang:" \
  "$(field "$downloaded" reason)"

# ---- a page that attaches again gets no fresh share ----
# As any page script could: the page's own channel object, reached over the
# channel's transport with its invocable methods found by name. Each round
# attaches (a new document) and sends sixteen checks in one message; the reply
# carries the calls refused at once.
rounds=$(js "$main" "new Promise((resolve, reject) => {
  const t = qt.webChannelTransport, inner = t.onmessage, waiting = new Map()
  let next = 1e9
  t.onmessage = (message) => {
    try {
      const m = JSON.parse(message.data)
      if (m.type === 10 && waiting.has(m.id)) {
        waiting.get(m.id)(m.data)
        waiting.delete(m.id)
        return
      }
    } catch {}
    return inner.call(t, message)
  }
  const ask = (message) => new Promise((done) => {
    const id = next++
    waiting.set(id, done)
    t.send(JSON.stringify({ ...message, id }))
  })
  const checks = JSON.stringify(Array.from({ length: 16 }, (_, i) =>
    [i + 1, 'check_app_update', JSON.stringify({ endpoint: 'https://127.0.0.1:$silent_port/again-' + i + '.json' })]))
  ask({ type: 3 }).then(async (objects) => {
    t.send(JSON.stringify({ type: 4 }))  // idle again, as the channel library says after its start
    const method = (name) => objects.nolu.methods.find(([n]) => n === name)[1]
    const call = (name, args) => ask({ type: 6, object: 'nolu', method: method(name), args })
    const rounds = []
    for (let round = 0; round < 5; round++) {
      const generation = await call('attach', [])
      const refused = JSON.parse(await call('invoke', [checks]))
      rounds.push({ generation, refused: refused.length, reasons: [...new Set(refused.map(([, , why]) => why))] })
    }
    t.onmessage = inner
    resolve(rounds)
  }, reject)
})")
echo "the rounds: $rounds"
reason="command check_app_update refused: this page already has 16 calls waiting or running on the transfer queue"
node -e 'const rounds = JSON.parse(process.argv[1]), reason = process.argv[2]
  rounds.forEach((r, i) => {
    const fail = (why) => { console.error(`round ${i + 1}: ${why} (${JSON.stringify(r)})`); process.exit(1) }
    if (i > 0 && r.generation !== rounds[i - 1].generation + 1) fail("the page did not attach a new document")
    if (r.refused === 0) fail("a new document got a fresh share of sixteen calls")
    if (r.refused === 16) fail("the checks its earlier document waited for kept their places")
    if (r.reasons.length !== 1 || r.reasons[0] !== reason) fail("refused for another reason")
  })' "$rounds" "$reason" || fail "the pet page's window share across its documents"
echo "ok: five attaches of the pet page each queued its checks only up to its window's share of 16: $reason"
