#!/usr/bin/env bash
# Measures the forced update's download and install and prints:
#  (a) the peak resident memory of downloading and verifying a 200 MiB
#      package from the local stand-in over HTTPS, as the download command
#      does (the whole package is held until it is verified), against curl
#      fetching the same package to /dev/null in the same run;
#  (b) the time from asking the install step to start the test installer
#      (staging a 2 MiB package in a new private folder, the checks, the
#      start) until the installer runs, against starting the same program
#      directly; median of 10 each.
#  (c) the wake-ups and requests per hour of the pet page's idle silent check
#      schedule (tools/measure_update_schedule.mjs, a simulated clock).
# The machine may be shared: each figure comes with its baseline from the same run.
#   tools/measure_update_flow.sh [BUILD_DIR]   (needs a build with NOLU_UPDATER_TEST_KEYS on)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
build=${1:-${NOLU_BUILD_DIR:-$root/build}}
keys=$build/test-keys
[ -f "$keys/server.pem" ] || { echo "no test keys in $keys: build with NOLU_UPDATER_TEST_KEYS on" >&2; exit 1; }
cmake --build "$build" --target nolu_updater_probe nolu_test_installer >/dev/null
probe=$build/bin/nolu_updater_probe
installer=$build/bin/nolu_test_installer

begin_measured
# The 200 MiB package is held in the stand-in's memory.
NODE_OPTIONS=--max-old-space-size=4096 start_standin "$work" --keys "$keys"
port=$standin_port tls=$standin_tls_port

# 200 MiB made by the stand-in itself (a request body is limited to 1 MiB).
curl -sf -X POST -H 'Content-Type: application/json' -d "{\"version\":\"1.0.5\",\"package\":\"NOLU\",\"padBytes\":$(((200 << 20) - 4))}" \
  "http://127.0.0.1:$port/__standin/update-release" >/dev/null
manifest="https://127.0.0.1:$tls/update/latest.json"
package_url="https://127.0.0.1:$tls/update/packages/1.0.5"

line=$("$probe" download "$manifest")
eval "${line// /; }"
read -r curl_s curl_rss_kib < <(/usr/bin/time -f '%e %M' \
  curl -sf -o /dev/null --cacert "$keys/ca.pem" "$package_url" 2>&1 | tail -n 1)
printf 'download 200 MiB: peak RSS %d MiB (%d MiB before), %s ms; curl to /dev/null %d MiB, %s s (RSS above the start per package MiB %.2f)\n' \
  $((peak_rss_kib / 1024)) $((rss_before_kib / 1024)) "$download_ms" $((curl_rss_kib / 1024)) "$curl_s" \
  "$(awk -v p="$peak_rss_kib" -v b="$rss_before_kib" 'BEGIN { printf "%.2f", (p - b) / 1024 / 200 }')"

cp "$installer" "$work/installer"
head -c $((2 << 20)) /dev/zero >>"$work/installer"
export NOLU_TEST_INSTALLER_LOG=$work/installer.log
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
started_after() { # started_after MODE: ms from the ask to the installer's own start
  : >"$NOLU_TEST_INSTALLER_LOG"
  local line asked
  line=$("$probe" "$1" "$work/installer")
  asked=${line#start_ms=}
  for _ in $(seq 1 100); do [ -s "$NOLU_TEST_INSTALLER_LOG" ] && break; sleep 0.02; done
  node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8").split("\n")[0]).startedAtMs - Number(process.argv[2]))' \
    "$NOLU_TEST_INSTALLER_LOG" "$asked"
}
for _ in $(seq 1 10); do started_after install; done | sort -n >"$work/install.txt"
for _ in $(seq 1 10); do started_after spawn; done | sort -n >"$work/spawn.txt"
install_ms=$(awk '{ t[NR] = $1 } END { print (t[5] + t[6]) / 2 }' "$work/install.txt")
spawn_ms=$(awk '{ t[NR] = $1 } END { print (t[5] + t[6]) / 2 }' "$work/spawn.txt")
printf 'install step to installer start (2 MiB, median of 10): %s ms; direct start %s ms (difference %s ms)\n' \
  "$install_ms" "$spawn_ms" "$(awk -v a="$install_ms" -v b="$spawn_ms" 'BEGIN { print a - b }')"
node "$root/tools/measure_update_schedule.mjs" "$build"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
