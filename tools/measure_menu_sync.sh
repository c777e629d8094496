#!/usr/bin/env bash
# Prints what 10,000 sync_native_menu calls from the pet page cost: the
# program's resident memory (RSS of the main process) and the number of live
# menu widgets before and after, and the median time of one call beside the
# median of a command that does nothing native (get_maintenance_notice_payload),
# measured in the same run so that the ratio holds on a loaded machine.
#   tools/measure_menu_sync.sh [BUILD_DIR] [CALLS]   (runs on the test desktop when no display is set)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "$@"
calls=${2:-10000}

begin_measured
start_measured "$work/home" NOLU_TEST_BRIDGE_PROBE=1
js() { page_js =app://localhost/index.html "$1"; }
rss_kib() { awk '$1 == "VmRSS:" { print $2 }' /proc/"$pid"/status; }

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
median_ms() { tr ' ' '\n' | median | xargs printf '%.3f'; } # of the times on one line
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
sync_median=$(echo "$sync_times" | xargs | median_ms)
noop_median=$(echo "$noop_times" | xargs | median_ms)

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
echo "sync_native_menu calls: $calls"
echo "RSS of the program: ${rss_before} KiB before, ${rss_after} KiB after ($(( (rss_after - rss_before) )) KiB)"
echo "live menu widgets: ${menus_before} before, ${menus_after} after"
echo "median per call: sync_native_menu ${sync_median} ms, get_maintenance_notice_payload ${noop_median} ms"
awk -v a="$sync_median" -v b="$noop_median" 'BEGIN { printf "ratio sync_native_menu / no-op command: %.2f\n", a / b }'
