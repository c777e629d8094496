#!/usr/bin/env bash
# Measures the desktop probe on the two-monitor test desktop with 50 client
# windows of another program open, and prints:
#  (a) the X side of one get_main_desktop_safe_area (struts of every client and
#      the active window's facts): time per call, median and p99, and the X
#      round trips per call (tools/desktop_probe_bench.cpp);
#  (b) the whole command from the pet page, median and p99 over 300 calls,
#      beside a command that does nothing (get_track_os_info) as the baseline
#      of the same run: the machine may be busy, the ratio says more;
#  (c) the probe lines written while the pet page asks every 1.5 s on a
#      desktop where nothing changes, for PROBE_SECONDS (default 600).
#   tools/measure_desktop_probe.sh [BUILD_DIR]   (starts its own test desktop)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
build=${1:-${NOLU_BUILD_DIR:-$root/build}}
bin=$build/bin/NoluMoxle
need_built "$bin"
# Always a test desktop of its own: the measurement needs its two monitors.
if [ -z "${NOLU_TEST_DESKTOP:-}" ]; then
  NOLU_TEST_DESKTOP_MONITORS=2 exec "$root/scripts/test-desktop.sh" "$0" "$@"
fi
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
seconds=${PROBE_SECONDS:-600}

work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

g++ -std=c++20 -O2 -I"$root/src" -o "$work/bench" "$root/tools/desktop_probe_bench.cpp" \
  "$build/src/platform/libnolu_platform_x11.a" "$build/src/platform/libnolu_platform_core.a" \
  "$build/src/framework/libnolu_framework_core.a" -lxcb -lxcb-res

# 50 top-level windows of one other program.
python3 -c '
import tkinter
root = tkinter.Tk(); root.title("client 0"); root.geometry("200x120+40+40")
for i in range(1, 50):
    w = tkinter.Toplevel(root); w.title(f"client {i}"); w.geometry(f"200x120+{40 + 25 * i}+{40 + 15 * i}")
root.mainloop()' &
pids+=($!)
for _ in $(seq 1 100); do
  [ "$(xprop -root _NET_CLIENT_LIST | grep -o 0x | wc -l)" -ge 51 ] && break
  sleep 0.2
done
clients=$(xprop -root _NET_CLIENT_LIST | grep -o 0x | wc -l)
echo "desktop: $clients clients (50 windows of another program and the tray), load $(cut -d' ' -f1-3 /proc/loadavg)"
"$work/bench" 1000

pid=
start_measured "$work/home"
pids+=("$pid")
js() { page_js =app://localhost/index.html "$1"; }
sleep 5
# Another program's window in front, as when the user works beside the pet.
wmctrl -a "client 7" || true
sleep 1

js 'const time = async (command) => {
    const ms = []
    for (let i = 0; i < 300; i++) {
      const start = performance.now(); await __NOLU_IPC__.invoke(command); ms.push(performance.now() - start)
    }
    ms.sort((a, b) => a - b)
    return [ms[149], ms[296]]
  }
  (async () => {
    const [base, probe] = [await time("get_track_os_info"), await time("get_main_desktop_safe_area")]
    const f = (v) => v.toFixed(2)
    return `command: get_main_desktop_safe_area median ${f(probe[0])} ms, p99 ${f(probe[1])} ms; ` +
      `baseline get_track_os_info median ${f(base[0])} ms, p99 ${f(base[1])} ms; ratio of medians ${f(probe[0] / base[0])}`
  })()' | tr -d '"'

log() { cat "$work"/home/.local/share/com.fendral.nolumoxle.*/logs/"Nolu Moxle.log" 2>/dev/null || true; }
before=$(log | grep -c 'event=fullscreen_probe' || true)
js 'window.probeTimer = setInterval(() => __NOLU_IPC__.invoke("get_main_desktop_safe_area"), 1500); true' >/dev/null
sleep "$seconds"
js 'clearInterval(window.probeTimer); true' >/dev/null
after=$(log | grep -c 'event=fullscreen_probe' || true)
echo "still desktop: $((after - before)) probe lines in $seconds s of calls every 1.5 s ($((seconds * 2 / 3)) calls)"
