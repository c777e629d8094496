#!/usr/bin/env bash
# Measures the function panel in the companion on the test desktop and prints:
#  (a) the model's figures (tools/measure_panel_model.mjs: bytes of a state
#      with 500 bag and 500 atlas entries, states per second in a burst);
#  (b) how many windows the program has, each of which receives every state;
#  (c) rail click to the new tab painted: from a click on a rail button in the
#      panel page to the second animation frame after the tab the pet page
#      sent back is shown (the whole round trip through the pet page's model),
#      median and 95th percentile over 100 clicks, with the machine's load,
#      against two idle animation frames of the same page measured between clicks.
#   tools/measure_panel.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "$@"

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
node "$root/tools/measure_panel_model.mjs"

# plugin:test|emit_native plays the dock menu's choice.
export NOLU_TEST_BRIDGE_PROBE=1
begin_measured
start_measured "$work/home"
wait_for_bridge '#/panel'
js() { page_js "$1" "$2"; }
main==app://localhost/index.html

echo "windows of the program (each receives every state): $(js "$main" '__NOLU_IPC__.invoke("plugin:window|get_all_windows").then((w) => w.length)')"

js "$main" "(__NOLU_IPC__.invoke('plugin:test|emit_native', {event: 'dock-open-panel', payload: 'bag'}), true)" >/dev/null
for _ in $(seq 1 50); do [ "$(js '#/panel' "document.querySelector('.panel-frame')?.dataset.activeTab ?? ''")" = '"bag"' ] && break; sleep 0.2; done

# In rounds of ten clicks: one evaluation may not outlast cdp.mjs's limit on a busy machine.
js '#/panel' '(window.__railClickTimes = [], window.__twoFrameTimes = [], true)' >/dev/null
for round in $(seq 0 9); do
  js '#/panel' "(async () => {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()))
  const shown = (tab) => new Promise((resolve) => {
    const poll = () => (document.querySelector('.panel-frame')?.dataset.activeTab === tab ? resolve() : setTimeout(poll, 0))
    poll()
  })
  const tabs = ['atlas', 'room', 'exchange', 'setting', 'bag']
  for (let i = $((round * 10)); i < $((round * 10 + 10)); i += 1) {
    const tab = tabs[i % tabs.length]
    await frame()
    const start = performance.now()
    document.querySelector('.tab-btn[data-tab=\"' + tab + '\"]').click()
    await shown(tab)
    await frame()
    await frame()
    window.__railClickTimes.push(performance.now() - start)
    // The baseline: two animation frames of the same page at the same load, no click.
    await frame()
    const idle = performance.now()
    await frame()
    await frame()
    window.__twoFrameTimes.push(performance.now() - idle)
  }
  return true
})()" >/dev/null
done
js '#/panel' '(() => {
  const sorted = (list) => list.slice().sort((a, b) => a - b)
  const at = (times, q) => times[Math.min(times.length - 1, Math.ceil(q * times.length) - 1)]
  const times = sorted(window.__railClickTimes)
  const base = sorted(window.__twoFrameTimes)
  const ratio = (q) => (at(times, q) / at(base, q)).toFixed(1)
  return `rail click to new tab painted over ${times.length} clicks: median ${at(times, 0.5).toFixed(1)} ms, 95th percentile ${at(times, 0.95).toFixed(1)} ms, max ${times.at(-1).toFixed(1)} ms; baseline two idle frames: median ${at(base, 0.5).toFixed(1)} ms, 95th percentile ${at(base, 0.95).toFixed(1)} ms; ratio median ${ratio(0.5)}, 95th percentile ${ratio(0.95)}`
})()' | tr -d '"'
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
