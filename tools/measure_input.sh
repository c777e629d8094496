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
#      80 ms, and 50 keys at 5/s (the pace of ordinary typing), and per key
#      above idle;
# then the medians over the rounds and the ratios against the bare program.
#   tools/measure_input.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
#   ROUNDS (2) rounds; COMPARE=OTHER_BUILD_DIR also measures that build's
#   companion in every round (before and after a change, in one run);
#   COMPARE_FLAGS="--flag ..." and COMPARE_ENV="NAME=VALUE ..." start the
#   compared companion (COMPARE may then be this build) with more web engine
#   flags or environment, and measure bare-pet so too as bare-pet-compare (the
#   same lever applied to the naive program); COMPARE_JS=EXPRESSION is run in
#   the compared companion's pet page once it has settled (a page lever tried
#   through the debugging port); TYPING_ONLY=1 measures only
#   idle and the typists (a lever's cost per drawn frame, in less time);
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

# plugin:test|emit_native plays the dock menu's choice.
export NOLU_TEST_BRIDGE_PROBE=1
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
  if [ -n "${TYPING_ONLY:-}" ]; then
    : >"$work/sent.txt" && echo '[]' >"$work/arrivals.json" && echo null >"$work/burst.json"
  else
    inject 1000 20000 >"$work/sent.txt"
    sleep 1
    page_js "$js_page" 'arrivals' >"$work/arrivals.json"
  fi
  page_js "$js_page" '(arrivals.length = 0, releases = 0, true)' >/dev/null
  node --experimental-websocket "$root/tools/input_burst.mjs" "$port" "$pid" "$page" -- sleep 10 >"$work/idle.json"
  [ -n "${TYPING_ONLY:-}" ] || node --experimental-websocket "$root/tools/input_burst.mjs" "$port" "$pid" "$page" ${selector:+--count "$selector"} \
    -- "$work/key_injector" $own_window 2000 5000 >"$work/burst.json"
  sleep 1
  page_js "$js_page" '[arrivals.length, releases]' >"$work/delivered.json"
  node --experimental-websocket "$root/tools/input_burst.mjs" "$port" "$pid" "$page" \
    -- "$work/key_injector" $own_window --hold 80 100 100000 >"$work/typing.json"
  node --experimental-websocket "$root/tools/input_burst.mjs" "$port" "$pid" "$page" \
    -- "$work/key_injector" $own_window --hold 80 50 200000 >"$work/slow.json"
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
    const slow = JSON.parse(read("slow.json"))
    const ms = sent.length && arrived.length === sent.length ? sent.map((t, i) => arrived[i] - t).sort((a, b) => a - b) : []
    const at = (q) => ms[Math.min(ms.length - 1, Math.ceil(q * ms.length) - 1)]
    // CPU seconds of a stretch above what the same stretch costs idle, per key.
    const perKey = (stretch) => (1000 * ((stretch.cpu.total - idle.cpu.total) / 100) * stretch.seconds) / stretch.sent.length
    const typists = {
      typing: typing.cpu.total, typingPerKeyMs: perKey(typing), typingByProcess: typing.cpu.byProcess,
      slow: slow.cpu.total, slowPerKeyMs: perKey(slow), slowByProcess: slow.cpu.byProcess,
    }
    const f = (v) => v.toFixed(2)
    const processes = (byProcess) => Object.entries(byProcess).filter(([, v]) => v > 0).map(([k, v]) => `${k} ${v}`).join(", ")
    const printTypists = () => {
      console.log(`    (d) typing ${typing.sent.length} keys at 10/s held 80 ms: ${f(typing.cpu.total)} % of one core; ${f(typists.typingPerKeyMs)} ms CPU per key above idle`)
      console.log(`        per process: ${processes(typing.cpu.byProcess)}`)
      const own = Object.entries(typing.pages).find(([route]) => route === "#/" || route.startsWith("https://bare"))?.[1]
      if (own) console.log(`        the page: busy ${own.busyMs} ms, script ${own.scriptMs} ms, ${own.styleCount} style / ${own.layoutCount} layout passes`)
      console.log(`        typing ${slow.sent.length} keys at 5/s held 80 ms: ${f(slow.cpu.total)} % of one core; ${f(typists.slowPerKeyMs)} ms CPU per key above idle`)
      console.log(`        per process: ${processes(slow.cpu.byProcess)}`)
    }
    if (!burst) {
      fs.appendFileSync(`${dir}/${name}.jsonl`, JSON.stringify({ idle: idle.cpu.total, load: [Number(loadBefore), Number(loadAfter)], ...typists }) + "\n")
      console.log(`  ${name} (load ${loadBefore} -> ${loadAfter}), idle ${f(idle.cpu.total)} %`)
      printTypists()
      process.exit(0)
    }
    const keys = burst.sent.length
    const perKeyMs = perKey(burst)
    const result = {
      latency: ms.length ? { median: at(0.5), p99: at(0.99), max: ms[ms.length - 1] } : null,
      latencyArrived: `${arrived.length} of ${sent.length}`,
      idle: idle.cpu.total, burst: burst.cpu.total, byProcess: burst.cpu.byProcess, perKeyMs,
      pages: burst.pages, countWrites: burst.countWrites, seconds: burst.seconds,
      delivered: [presses, releases], keys, load: [Number(loadBefore), Number(loadAfter)], ...typists,
    }
    fs.appendFileSync(`${dir}/${name}.jsonl`, JSON.stringify(result) + "\n")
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
    printTypists()
  ' "$name" "$work" "$load_before" "$(load)"
}

# companion NAME BUILD_DIR [NAME=VALUE...]: one round of the companion of that
# build, started with that environment.
companion() {
  bin=$2/bin/NoluMoxle
  rm -rf "$work/home"
  start_measured "$work/home" "${@:3}"
  sleep 5 # every page loads and the program settles
  [ "$1" != compare ] || [ -z "${COMPARE_JS:-}" ] || page_js =app://localhost/index.html "$COMPARE_JS" >/dev/null
  page_js =app://localhost/index.html 'window.arrivals = []; window.releases = 0;
    Promise.all([__NOLU_IPC__.listen("key-press", () => arrivals.push(performance.timeOrigin + performance.now())),
                 __NOLU_IPC__.listen("key-release", () => releases++)]).then(() => true)' >/dev/null
  if [ -n "${PANEL:-}" ]; then
    page_js =app://localhost/index.html "(__NOLU_IPC__.invoke('plugin:test|emit_native', {event: 'dock-open-panel', payload: '$PANEL'}), true)" >/dev/null
    for _ in $(seq 1 50); do
      [ "$(page_js '#/panel' "document.querySelector('.panel-frame')?.dataset.activeTab ?? ''")" = "\"$PANEL\"" ] && break
      sleep 0.2
    done
    sleep 2
  fi
  measure "$1" app://localhost/index.html .pet-info__count
  stop_measured
}

# bare_round [pet [NAME [NAME=VALUE...]]]: one round of the bare program (with
# "pet": as bare-pet, drawing a paw and a count per frame in a monitor-sized
# window; measured as NAME, started with that environment).
bare_round() {
  port=$(free_tcp_port)
  rm -rf "$work/bare-home" && mkdir -p "$work/bare-home"
  env HOME="$work/bare-home" QTWEBENGINE_REMOTE_DEBUGGING="$port" "${@:3}" "$bare" ${1:-} >"$work/bare.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 150); do
    [ "$(page_js =https://bare.invalid/ 'window.bareReady === true' 2>/dev/null)" = true ] && break
    sleep 0.2
  done
  sleep 5
  if [ "${1:-}" = pet ]; then measure "${2:-bare-pet}" https://bare.invalid/ '#count'; else measure bare https://bare.invalid/; fi
  stop_measured
}

echo "input path on $(nproc) cores, $rounds rounds, keys typed into $([ -n "$own_window" ] && echo "the injector's own window" || echo "the focused window")${PANEL:+, the panel open on $PANEL}"
# The compared companion's (and bare-pet-compare's) environment: COMPARE_ENV and COMPARE_FLAGS.
compare_env=(${COMPARE_ENV:-})
[ -z "${COMPARE_FLAGS:-}" ] || compare_env+=("QTWEBENGINE_CHROMIUM_FLAGS=$COMPARE_FLAGS $QTWEBENGINE_CHROMIUM_FLAGS")
if [ -z "${COMPARE:-}" ] && { [ ${#compare_env[@]} -gt 0 ] || [ -n "${COMPARE_JS:-}" ]; }; then COMPARE=$build; fi
for round in $(seq 1 "$rounds"); do
  echo "round $round"
  companion companion "$build"
  bare_round
  bare_round pet
  [ -z "${COMPARE:-}" ] || companion compare "$COMPARE" "${compare_env[@]}"
  [ ${#compare_env[@]} -eq 0 ] || bare_round pet bare-pet-compare "${compare_env[@]}"
done

node -e '
  const fs = require("fs")
  const [dir] = process.argv.slice(1)
  const runs = (name) => fs.existsSync(`${dir}/${name}.jsonl`) ? fs.readFileSync(`${dir}/${name}.jsonl`, "utf8").trim().split("\n").map(JSON.parse) : []
  const median = (values) => { const v = [...values].sort((a, b) => a - b); const n = v.length; return n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2 }
  const f = (v) => v.toFixed(2)
  const bare = runs("bare")
  const barePet = runs("bare-pet")
  const barePetCompare = runs("bare-pet-compare")
  const med = (r, key) => median(r.map((x) => x[key]))
  const summary = (name) => {
    const r = runs(name)
    if (!r.length) return
    const bursts = r.filter((x) => x.burst !== undefined)
    const lat = bursts.filter((x) => x.latency)
    // The naive program with the same lever, where one was given.
    const floor = name === "compare" && barePetCompare.length ? barePetCompare : barePet
    const against = (rows, key) => rows.length ? `, ${f(med(r, key) / med(rows, key))}x ${rows === bare ? "the bare program" : rows === barePet ? "bare-pet" : "bare-pet-compare"}` : ""
    const floorRows = name === "bare-pet-compare" ? barePet : name.startsWith("bare") ? [] : floor
    if (bursts.length) {
      const perKey = med(bursts, "perKeyMs")
      // A page in the pet page'"'"'s render process shares its busy time: its own work is its script and passes.
      const others = (x) => Object.entries(x.pages).filter(([route]) => route !== "#/").map(([, p]) => p)
      const otherPages = median(bursts.map((x) => others(x).reduce((s, p) => s + (p.sharesMeasuredRenderer ? p.scriptMs : p.busyMs), 0)))
      const otherPasses = median(bursts.map((x) => others(x).reduce((s, p) => s + p.styleCount + p.layoutCount, 0)))
      const complete = bursts.every((x) => x.delivered[0] === x.keys && x.delivered[1] === x.keys)
      const bareBursts = bare.filter((x) => x.burst !== undefined)
      const floorBursts = floorRows.filter((x) => x.burst !== undefined)
      console.log(`  ${name}: 200 keys/s ${f(med(bursts, "burst"))} % of one core (idle ${f(med(r, "idle"))} %), ${f(perKey)} ms CPU per key` +
        (bareBursts.length ? `, ${f(perKey / med(bareBursts, "perKeyMs"))}x the bare program` : "") +
        (floorBursts.length ? `, ${f(perKey / med(floorBursts, "perKeyMs"))}x ${floor === barePet ? "bare-pet" : "bare-pet-compare"}` : ""))
      if (lat.length) console.log(`    key press to page: median ${f(median(lat.map((x) => x.latency.median)))} ms, p99 ${f(median(lat.map((x) => x.latency.p99)))} ms` +
        (bareBursts.length ? ` (bare: median ${f(median(bareBursts.map((x) => x.latency.median)))} ms, p99 ${f(median(bareBursts.map((x) => x.latency.p99)))} ms)` : ""))
      if (!name.startsWith("bare")) console.log(`    work of pages other than the pet page over the burst: ${otherPages} ms, ${otherPasses} style and layout passes; the count drawn ${median(bursts.map((x) => x.countWrites))} times`)
      console.log(`    every press and release of every burst arrived: ${complete ? "yes" : "NO"}`)
    } else console.log(`  ${name}: idle ${f(med(r, "idle"))} %`)
    for (const [pace, key, total] of [["10", "typingPerKeyMs", "typing"], ["5", "slowPerKeyMs", "slow"]]) {
      const spread = r.map((x) => f(x[key])).join(", ")
      console.log(`    typing at ${pace} keys/s: ${f(med(r, total))} % of one core, ${f(med(r, key))} ms CPU per key (rounds ${spread})` +
        against(name === "bare" ? [] : bare, key) + against(floorRows, key) +
        (name === "compare" ? `, ${f(med(r, key) / med(runs("companion"), key))}x the companion` : ""))
    }
    console.log(`    load ${r.map((x) => x.load.join("->")).join(", ")}`)
  }
  console.log(`medians over ${bare.length || runs("companion").length} rounds:`)
  for (const name of ["companion", "compare", "bare", "bare-pet", "bare-pet-compare"]) summary(name)
' "$work"
