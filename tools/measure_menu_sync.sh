#!/usr/bin/env bash
# Prints what 10,000 sync_native_menu calls from the pet page cost: the
# program's resident memory (RSS of the main process) and the number of live
# menu widgets before and after, and the median time of one call beside the
# median of a command that does nothing native (get_maintenance_notice_payload),
# measured in the same run so that the ratio holds on a loaded machine.
#   tools/measure_menu_sync.sh [BUILD_DIR] [CALLS]   (runs on the test desktop when no display is set)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${NOLU_BUILD_DIR:-$root/build}}
calls=${2:-10000}
bin=$build/bin/NoluMoxle
[ -x "$bin" ] || { echo "no $bin: build first" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then exec "$root/scripts/test-desktop.sh" "$0" "$@"; fi
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

home=$(mktemp -d) runtime=$(mktemp -d) log=$(mktemp)
port=$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close() })')
HOME=$home XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME= XDG_DATA_HOME= APPDATA= LOCALAPPDATA= USERPROFILE= \
  NOLU_REMOTE_DEBUGGING_PORT=$port NOLU_TEST_BRIDGE_PROBE=1 "$bin" >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$home" "$runtime" "$log"' EXIT

js() { node --experimental-websocket "$root/tests/e2e/cdp.mjs" "$port" '=app://localhost/index.html' "$1"; }
rss_kib() { awk '$1 == "VmRSS:" { print $2 }' /proc/"$pid"/status; }
for _ in $(seq 1 150); do
  [ "$(js 'typeof __NOLU_IPC__ !== "undefined" && __NOLU_IPC__.ready.then(() => true)' 2>/dev/null)" = true ] && break
  sleep 0.2
done

# One batch of calls, timed one by one in the page; prints the times in ms.
batch() { # batch COMMAND ARGS_EXPRESSION COUNT
  js "(async () => { const t = []; for (let i = 0; i < $3; i++) { const a = performance.now();
    await __NOLU_IPC__.invoke('$1', $2(i)); t.push(performance.now() - a) } return t.join(' ') })()" | tr -d '"'
}
labels="{openBag: 'a', openAtlas: 'b', openExchange: 'c', openRoom: 'd', hidePet: 'e', showPet: 'f',
  trayOpenSettings: 'g', dockSettings: 'h', windowSize: 'i', windowPassthrough: 'j', gameMode: 'k',
  windowOpacity: 'l', restart: 'm', quit: 'n', trayTooltip: 'o' + i}"
sync_args="((i) => ({labels: $labels, petDockVisible: i % 2 === 0, petScale: 50 + (i % 7) * 25, windowOpacity: 25 + (i % 4) * 25, windowPassthrough: i % 3 === 0}))"
noop_args="((i) => ({}))"
median() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
live_menus() { js "__NOLU_IPC__.invoke('plugin:test|live_menus')"; }

batch sync_native_menu "$sync_args" 200 >/dev/null  # warm-up
sleep 1
rss_before=$(rss_kib) menus_before=$(live_menus)
sync_times="" noop_times=""
done_calls=0
while [ "$done_calls" -lt "$calls" ]; do
  n=$((calls - done_calls < 1000 ? calls - done_calls : 1000))
  sync_times+=" $(batch sync_native_menu "$sync_args" "$n")"
  noop_times+=" $(batch get_maintenance_notice_payload "$noop_args" "$((n / 10 > 0 ? n / 10 : 1))")"
  done_calls=$((done_calls + n))
done
sleep 1  # replaced menus are freed by the event loop
rss_after=$(rss_kib) menus_after=$(live_menus)
sync_median=$(echo "$sync_times" | xargs | median)
noop_median=$(echo "$noop_times" | xargs | median)

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
echo "sync_native_menu calls: $calls"
echo "RSS of the program: ${rss_before} KiB before, ${rss_after} KiB after ($(( (rss_after - rss_before) )) KiB)"
echo "live menu widgets: ${menus_before} before, ${menus_after} after"
echo "median per call: sync_native_menu ${sync_median} ms, get_maintenance_notice_payload ${noop_median} ms"
awk -v a="$sync_median" -v b="$noop_median" 'BEGIN { printf "ratio sync_native_menu / no-op command: %.2f\n", a / b }'
