#!/usr/bin/env bash
# Measures the updater and prints:
#  (a) the time of one update check (libcurl over HTTPS against the local
#      stand-in, a new connection each time, release 1.0.5 found): median,
#      fastest and slowest of 20;
#  (b) the time and peak resident memory of verifying a 100 MiB package
#      signed by Debian's minisign, prehashed ("ED", its default) and legacy
#      ("Ed", -l); each in a fresh process, the package read into memory first
#      as a download holds it.
# The machine may be shared: each figure comes with a baseline measured in
# the same run (curl's own time for the same request; Debian's minisign
# verifying the same file) and the ratio to it.
#   tools/measure_updater.sh [BUILD_DIR]   (needs a build with NOLU_UPDATER_TEST_KEYS on)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
build=${1:-${NOLU_BUILD_DIR:-$root/build}}
keys=$build/test-keys
[ -f "$keys/server.pem" ] || { echo "no test keys in $keys: build with NOLU_UPDATER_TEST_KEYS on" >&2; exit 1; }
cmake --build "$build" --target nolu_updater_probe >/dev/null
probe=$build/bin/nolu_updater_probe

begin_measured
start_standin "$work" --keys "$keys"
port=$standin_port tls=$standin_tls_port
curl -sf -X POST -H 'Content-Type: application/json' -d '{"version":"1.0.5"}' \
  "http://127.0.0.1:$port/__standin/update-release" >/dev/null

manifest="https://127.0.0.1:$tls/update/latest.json"
median_ms() { sort -n "$1" | awk '{ t[NR] = $1 } END { printf "%.1f", (t[10] + t[11]) / 2 }'; }
"$probe" check "$manifest" 20 >"$work/checks.txt"
for _ in $(seq 1 20); do
  curl -sf -o /dev/null -w '%{time_total}\n' --cacert "$keys/ca.pem" -H 'Accept: application/json' "$manifest" |
    awk '{ printf "%.3f\n", $1 * 1000 }'
done >"$work/curl.txt"
check_ms=$(median_ms "$work/checks.txt")
curl_ms=$(median_ms "$work/curl.txt")
sort -n "$work/checks.txt" | awk -v median="$check_ms" -v base="$curl_ms" '{ t[NR] = $1 } END {
  printf "check (20 runs): median %.1f ms, fastest %.1f ms, slowest %.1f ms; curl alone %.1f ms (ratio %.2f)\n",
    median, t[1], t[NR], base, median / base }'

head -c $((100 << 20)) /dev/urandom >"$work/package"
minisign -G -W -p "$work/key.pub" -s "$work/key.key" >/dev/null
minisign -S -s "$work/key.key" -m "$work/package" -x "$work/ED.minisig" -t "version:1.0.5" >/dev/null
minisign -S -l -s "$work/key.key" -m "$work/package" -x "$work/Ed.minisig" -t "version:1.0.5" >/dev/null
for algorithm in ED Ed; do
  line=$("$probe" verify "$work/package" "$work/$algorithm.minisig" "$work/key.pub" 1.0.5)
  eval "${line// /; }"
  read -r minisign_s minisign_rss_kib < <(/usr/bin/time -f '%e %M' \
    minisign -V -q -m "$work/package" -x "$work/$algorithm.minisig" -p "$work/key.pub" 2>&1 >/dev/null | tail -n 1)
  printf 'verify %s (100 MiB): %s ms, peak RSS %d MiB (%d MiB before the verification); minisign %s s, %d MiB (ratio %s)\n' \
    "$algorithm" "$verify_ms" $((peak_rss_kib / 1024)) $((rss_before_kib / 1024)) "$minisign_s" \
    $((minisign_rss_kib / 1024)) "$(awk -v a="$verify_ms" -v b="$minisign_s" 'BEGIN { printf "%.2f", a / (b * 1000) }')"
done
