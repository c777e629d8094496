#!/usr/bin/env bash
# Prints how long the pet page waits for `get_boot_diagnostics` (the first
# call, then the median of 20 more) and for `set_elevated_autostart` true and
# false (median of 5 each), measured in the page around the bridge call. As a
# baseline for a loaded machine it also times `is_force_update_locked`, a
# command that does nothing but answer, and prints each figure's ratio to it.
#   tools/measure_boot_autostart.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "$@"

begin_measured
start_measured "$work/home"
js() { page_js =app://localhost/index.html "$1"; }
sleep 3  # let the other pages load and the program settle

figures=$(js '(async () => {
  const time = async (command, args) => {
    const start = performance.now()
    await __NOLU_IPC__.invoke(command, args)
    return performance.now() - start
  }
  const median = async (n, command, args) => {
    const runs = []
    for (let i = 0; i < n; i++) runs.push(await time(command, args))
    runs.sort((a, b) => a - b)
    return runs[Math.floor(n / 2)]
  }
  const first = await time("get_boot_diagnostics")
  const boot = await median(20, "get_boot_diagnostics")
  const baseline = await median(20, "is_force_update_locked")
  const on = []
  const off = []
  for (let i = 0; i < 5; i++) {
    on.push(await time("set_elevated_autostart", { enabled: true }))
    off.push(await time("set_elevated_autostart", { enabled: false }))
  }
  const mid = (list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)]
  const row = (name, ms) => `${name.padEnd(44)}${ms.toFixed(2).padStart(9)} ms   (${(ms / baseline).toFixed(1)} x baseline)`
  return [
    row("get_boot_diagnostics, first call", first),
    row("get_boot_diagnostics, median of 20", boot),
    row("set_elevated_autostart true, median of 5", mid(on)),
    row("set_elevated_autostart false, median of 5", mid(off)),
    `${"baseline is_force_update_locked, median of 20".padEnd(44)}${baseline.toFixed(2).padStart(9)} ms`,
  ].join("\n")
})()')

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
jq -r . <<<"$figures"
