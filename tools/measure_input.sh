#!/usr/bin/env bash
# Measures the companion's input path on the test desktop against a bare Qt
# program that receives the same XInput2 raw key events and hands each to one
# web view as an event (tests/bench/bare_input_webview.cpp), and against the
# same program drawing what a pet must per key in a monitor-sized window
# (bare-pet: a paw and a count, once per frame), taking turns ROUNDS times in
# one run, and prints for each:
#  (a) latency from an injected key press (XTest) to its "key-press" event at
#      the page's listener: median and 99th percentile over 1000 keys at 50/s;
#  (b) CPU of the whole process tree while idle and during a burst of 2000
#      keys at 200/s (% of one core), per process (renderers by the page they
#      draw), CPU per key above idle, and whether every press and release of
#      the burst arrived;
#  (c) the pages' work over the burst (the web engine's counters: busy and
#      script time, style and layout passes) and how often the pet page drew
#      its count anew;
#  (d) CPU of the whole tree while a typist types 100 keys at 10/s, each held
#      80 ms, and per key above idle;
# then the medians over the rounds and the ratios against the bare program.
#   tools/measure_input.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
#   ROUNDS (2) rounds; COMPARE=OTHER_BUILD_DIR also measures that build's
#   companion in every round (before and after a change, in one run);
#   PANEL=TAB keeps the panel open on that tab during the companion's keys;
#   the keys are typed into a window of the injector's own, as when the user
#   types in another program, and FOCUS=any types them into whichever window
#   has the focus instead (at start the about window); NOLU_DESKTOP_GEOMETRY=WxHxD runs on a test desktop of that
#   size (the pet window covers its monitor: what its size costs per frame).
#
# Latency method: the injector notes CLOCK_REALTIME just before it sends each
# press; the page notes performance.timeOrigin + performance.now() when the
# event reaches its listener. Both are the machine's wall clock; the i-th
# arrival is matched with the i-th press.
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
[ -z "${COMPARE:-}" ] || need_built "$COMPARE/bin/NoluMoxle"
measure_needs=nolu_bare_input_webview measure_begin "$@"
bare=$build/bin/nolu_bare_input_webview
rounds=${ROUNDS:-2}
own_window=--own-window
[ "${FOCUS:-}" != any ] || own_window=

begin_measured
g++ -O2 -o "$work/key_injector" "$root/tools/key_injector.cpp" -lX11 -lXtst
start_standin "$work"
export QTWEBENGINE_CHROMIUM_FLAGS="--host-resolver-rules=\"$standin_rule\""
inject() { "$work/key_injector" $own_window "$@"; }
load() { cut -d' ' -f1 /proc/loadavg; }

# measure NAME PAGE_URL [COUNT_SELECTOR]: latency, idle and burst of the
# running program ($pid, $port) whose page PAGE_URL keeps `arrivals` and
# `releases`; appends the figures to $work/NAME.jsonl and prints them.
measure() {
  local name=$1 page=$2 selector=${3:-} load_before
  local js_page="=$page"
  load_before=$(load)
  inject 1000 20000 >"$work/sent.txt"
  sleep 1
  page_js "$js_page" 'arrivals' >"$work/arrivals.json"
  page_js "$js_page" '(arrivals.length = 0, releases = 0, true)' >/dev/null
  node --experimental-websocket "$root/tools/input_burst.mjs" "$port" "$pid" "$page" -- sleep 10 >"$work/idle.json"
  node --experimental-websocket "$root/tools/input_burst.mjs" "$port" "$pid" "$page" ${selector:+--count "$selector"} \
    -- "$work/key_injector" $own_window 2000 5000 >"$work/burst.json"
  sleep 1
  page_js "$js_page" '[arrivals.length, releases]' >"$work/delivered.json"
  node --experimental-websocket "$root/tools/input_burst.mjs" "$port" "$pid" "$page" \
    -- "$work/key_injector" $own_window --hold 80 100 100000 >"$work/typing.json"
  node -e '
    const fs = require("fs")
    const [name, dir, loadBefore, loadAfter] = process.argv.slice(1)
    const read = (file) => fs.readFileSync(`${dir}/${file}`, "utf8")
    const sent = read("sent.txt").trim().split("\n").map(Number)
    const arrived = JSON.parse(read("arrivals.json"))
    const idle = JSON.parse(read("idle.json"))
    const burst = JSON.parse(read("burst.json"))
    const [presses, releases] = JSON.parse(read("delivered.json"))
    const typing = JSON.parse(read("typing.json"))
    const ms = arrived.length === sent.length ? sent.map((t, i) => arrived[i] - t).sort((a, b) => a - b) : []
    const at = (q) => ms[Math.min(ms.length - 1, Math.ceil(q * ms.length) - 1)]
    const keys = burst.sent.length
    // CPU seconds of the burst above what the same stretch costs idle, per key.
    const perKey = (stretch) => (1000 * ((stretch.cpu.total - idle.cpu.total) / 100) * stretch.seconds) / stretch.sent.length
    const perKeyMs = perKey(burst)
    const result = {
      latency: ms.length ? { median: at(0.5), p99: at(0.99), max: ms[ms.length - 1] } : null,
      latencyArrived: `${arrived.length} of ${sent.length}`,
      idle: idle.cpu.total, burst: burst.cpu.total, byProcess: burst.cpu.byProcess, perKeyMs,
      pages: burst.pages, countWrites: burst.countWrites, seconds: burst.seconds,
      delivered: [presses, releases], keys, load: [Number(loadBefore), Number(loadAfter)],
      typing: typing.cpu.total, typingPerKeyMs: perKey(typing), typingByProcess: typing.cpu.byProcess,
    }
    fs.appendFileSync(`${dir}/${name}.jsonl`, JSON.stringify(result) + "\n")
    const f = (v) => v.toFixed(2)
    console.log(`  ${name} (load ${loadBefore} -> ${loadAfter})`)
    console.log(result.latency ? `    (a) key press to page, 1000 keys at 50/s: median ${f(result.latency.median)} ms, p99 ${f(result.latency.p99)} ms, max ${f(result.latency.max)} ms`
      : `    (a) latency: only ${result.latencyArrived} presses arrived`)
    console.log(`    (b) idle ${f(idle.cpu.total)} %, ${keys} keys at 200/s ${f(burst.cpu.total)} % of one core; ${f(perKeyMs)} ms CPU per key above idle`)
    console.log(`        per process: ${Object.entries(burst.cpu.byProcess).filter(([, v]) => v > 0).map(([k, v]) => `${k} ${v}`).join(", ")}`)
    console.log(`        delivered [presses, releases] = [${presses}, ${releases}] of [${keys}, ${keys}]`)
    const pages = Object.entries(burst.pages).map(([route, p]) => `${route} busy ${p.busyMs} ms, script ${p.scriptMs} ms, ${p.styleCount} style / ${p.layoutCount} layout passes` +
      (p.sharesMeasuredRenderer ? " (its render process is the pet page'"'"'s: the busy time is theirs together)" : ""))
    console.log(`    (c) ${pages.join("\n        ")}`)
    if (burst.countWrites !== null) console.log(`        the count drawn ${burst.countWrites} times for ${keys} keys over ${f(burst.seconds)} s (${Math.round(burst.seconds * 60)} frames at 60/s)`)
    console.log(`    (d) typing ${typing.sent.length} keys at 10/s held 80 ms: ${f(typing.cpu.total)} % of one core; ${f(result.typingPerKeyMs)} ms CPU per key above idle`)
    console.log(`        per process: ${Object.entries(typing.cpu.byProcess).filter(([, v]) => v > 0).map(([k, v]) => `${k} ${v}`).join(", ")}`)
  ' "$name" "$work" "$load_before" "$(load)"
}

# companion NAME BUILD_DIR: one round of the companion of that build.
companion() {
  bin=$2/bin/NoluMoxle
  rm -rf "$work/home"
  start_measured "$work/home"
  sleep 5 # every page loads and the program settles
  page_js =app://localhost/index.html 'window.arrivals = []; window.releases = 0;
    Promise.all([__NOLU_IPC__.listen("key-press", () => arrivals.push(performance.timeOrigin + performance.now())),
                 __NOLU_IPC__.listen("key-release", () => releases++)]).then(() => true)' >/dev/null
  if [ -n "${PANEL:-}" ]; then
    page_js =app://localhost/index.html "(__NOLU_IPC__.emit('dock-open-panel', '$PANEL'), true)" >/dev/null
    for _ in $(seq 1 50); do
      [ "$(page_js '#/panel' "document.querySelector('.panel-frame')?.dataset.activeTab ?? ''")" = "\"$PANEL\"" ] && break
      sleep 0.2
    done
    sleep 2
  fi
  measure "$1" app://localhost/index.html .pet-info__count
  stop_measured
}

# bare_round [pet]: one round of the bare program (with "pet": as bare-pet,
# drawing a paw and a count per frame in a monitor-sized window).
bare_round() {
  port=$(free_tcp_port)
  rm -rf "$work/bare-home" && mkdir -p "$work/bare-home"
  HOME=$work/bare-home QTWEBENGINE_REMOTE_DEBUGGING=$port "$bare" ${1:-} >"$work/bare.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 150); do
    [ "$(page_js =https://bare.invalid/ 'window.bareReady === true' 2>/dev/null)" = true ] && break
    sleep 0.2
  done
  sleep 5
  if [ "${1:-}" = pet ]; then measure bare-pet https://bare.invalid/ '#count'; else measure bare https://bare.invalid/; fi
  stop_measured
}

echo "input path on $(nproc) cores, $rounds rounds, keys typed into $([ -n "$own_window" ] && echo "the injector's own window" || echo "the focused window")${PANEL:+, the panel open on $PANEL}"
for round in $(seq 1 "$rounds"); do
  echo "round $round"
  companion companion "$build"
  bare_round
  bare_round pet
  [ -z "${COMPARE:-}" ] || companion compare "$COMPARE"
done

node -e '
  const fs = require("fs")
  const [dir] = process.argv.slice(1)
  const runs = (name) => fs.existsSync(`${dir}/${name}.jsonl`) ? fs.readFileSync(`${dir}/${name}.jsonl`, "utf8").trim().split("\n").map(JSON.parse) : []
  const median = (values) => { const v = [...values].sort((a, b) => a - b); const n = v.length; return n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2 }
  const f = (v) => v.toFixed(2)
  const bare = runs("bare")
  const barePet = runs("bare-pet")
  const summary = (name) => {
    const r = runs(name)
    if (!r.length) return
    const lat = r.filter((x) => x.latency)
    const perKey = median(r.map((x) => x.perKeyMs))
    // A page in the pet page'"'"'s render process shares its busy time: its own work is its script and passes.
    const others = (x) => Object.entries(x.pages).filter(([route]) => route !== "#/").map(([, p]) => p)
    const otherPages = median(r.map((x) => others(x).reduce((s, p) => s + (p.sharesMeasuredRenderer ? p.scriptMs : p.busyMs), 0)))
    const otherPasses = median(r.map((x) => others(x).reduce((s, p) => s + p.styleCount + p.layoutCount, 0)))
    const complete = r.every((x) => x.delivered[0] === x.keys && x.delivered[1] === x.keys)
    console.log(`  ${name}: 200 keys/s ${f(median(r.map((x) => x.burst)))} % of one core (idle ${f(median(r.map((x) => x.idle)))} %), ${f(perKey)} ms CPU per key` +
      (bare.length ? `, ${f(perKey / median(bare.map((x) => x.perKeyMs)))}x the bare program` : ""))
    const typingPerKey = median(r.map((x) => x.typingPerKeyMs))
    console.log(`    typing at 10 keys/s: ${f(median(r.map((x) => x.typing)))} % of one core, ${f(typingPerKey)} ms CPU per key` +
      (bare.length ? `, ${f(typingPerKey / median(bare.map((x) => x.typingPerKeyMs)))}x the bare program` : ""))
    if (lat.length) console.log(`    key press to page: median ${f(median(lat.map((x) => x.latency.median)))} ms, p99 ${f(median(lat.map((x) => x.latency.p99)))} ms` +
      (bare.length ? ` (bare: median ${f(median(bare.map((x) => x.latency.median)))} ms, p99 ${f(median(bare.map((x) => x.latency.p99)))} ms)` : ""))
    if (barePet.length && name !== "bare-pet" && name !== "bare") {
      const floor = median(barePet.map((x) => x.perKeyMs))
      console.log(`    against bare-pet (the floor of drawing a pet per frame in a monitor-sized window): ${f(perKey / floor)}x per key at 200/s, ${f(typingPerKey / median(barePet.map((x) => x.typingPerKeyMs)))}x typing`)
    }
    if (!name.startsWith("bare")) console.log(`    work of pages other than the pet page over the burst: ${otherPages} ms, ${otherPasses} style and layout passes; the count drawn ${median(r.map((x) => x.countWrites))} times`)
    console.log(`    every press and release of every burst arrived: ${complete ? "yes" : "NO"}; load ${r.map((x) => x.load.join("->")).join(", ")}`)
  }
  console.log(`medians over ${bare.length || runs("companion").length} rounds:`)
  for (const name of ["companion", "compare", "bare", "bare-pet"]) summary(name)
' "$work"
