#!/usr/bin/env bash
# Measures the companion with the pet page on the test desktop and prints:
#  (a) idle CPU (% of one core) of the whole process tree and of each of its
#      processes, and the wake-ups per second of the tree and of the pet
#      window's renderer (thread by thread, tree_wakeups of measure_lib.sh),
#      pet shown and blinking, no input, logged out and logged in; the pet
#      window's renderer is found by a 1 s busy loop in its page;
#  (b) PSS of the tree and of the pet window's renderer;
#  (c) a soak of XTest input (10 keys and 1 click per second, 30 minutes by
#      default): PSS and the pet page's JS heap after a forced GC at minute 5
#      and at the end, their growth, and whether the key-press file holds the
#      injected count after SIGTERM (logged in, with the service's total).
#   tools/measure_pet_idle.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
#   IDLE_SECONDS (default 60) and SOAK_MINUTES (default 30) shorten a trial run;
#   IDLE_ONLY=1 ends after the logged-out idle figures.
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "$@"
idle_seconds=${IDLE_SECONDS:-60}
soak_minutes=${SOAK_MINUTES:-30}

begin_measured
g++ -O2 -o "$work/input_soak" "$root/tools/input_soak.cpp" -lX11 -lXtst

start_standin "$work"
standin=http://127.0.0.1:$standin_port

start_measured "$work/home" \
  QTWEBENGINE_CHROMIUM_FLAGS="--js-flags=--expose-gc --enable-precise-memory-info --host-resolver-rules=\"$standin_rule\""
js() { page_js =app://localhost/index.html "$1"; }
js '!!document.querySelector(".pet-info__count")' >/dev/null || { echo "the pet page did not come up" >&2; exit 1; }
js '__NOLU_IPC__.invoke("close_about_window").then(() => true, () => false)' >/dev/null
xdotool mousemove 40 40

# The renderer of the pet page: the one whose CPU time grows during a 1 s busy loop there.
find_pet_renderer() {
  local p best="" best_delta=-1 delta
  declare -A before
  for p in $(tree_pids "$pid"); do before[$p]=$(ticks "$p"); done
  js 'const end = performance.now() + 1000; while (performance.now() < end) {} true' >/dev/null
  for p in $(tree_pids "$pid"); do
    delta=$(($(ticks "$p") - ${before[$p]:-0}))
    if [ "$delta" -gt "$best_delta" ]; then best=$p best_delta=$delta; fi
  done
  echo "$best"
}

idle_cpu() { # idle_cpu LABEL: CPU over idle_seconds, whole tree and per process
  local total woken
  read -r total woken < <(tree_idle "$work/wake" "$pid" "$idle_seconds" "$work/cpu")
  echo "(a) idle CPU, $1, ${idle_seconds} s:"
  while read -r p kind percent; do
    printf '      %-8s %-12s %6s %%%s\n' "$p" "$kind" "$percent" "$([ "$p" = "$pet_renderer" ] && echo '   <- pet page' || true)"
  done <"$work/cpu"
  echo "    whole tree: $total % of one core, $woken wake-ups per second"
  awk -v p="$pet_renderer" '$1 == p { w += $4 } END { printf "    pet page renderer: %.1f wake-ups per second\n", w }' "$work/wake"
}

sleep 15 # every page loaded, the activity configuration and the catalogue fetched
pet_renderer=$(find_pet_renderer)
sleep 3
idle_cpu "logged out"
[ -z "${IDLE_ONLY:-}" ] || exit 0

token=$(node -e '
  const origin = process.argv[1]
  ;(async () => {
    const accounts = await (await fetch(origin + "/__standin/auth-accounts")).json()
    const bob = accounts.find((a) => a.cuid === "cuid-bob")
    const post = (path, body) => fetch(origin + path, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) }).then((r) => r.json())
    const login = await post("/api/auth/login", { cuid: bob.cuid, accessToken: bob.accessToken, playerId: 0, serverId: "0" })
    console.log(login.data.token)
  })()' "$standin")
expiry=$(($(date +%s) + 6 * 86400))
js "document.cookie = 'fendral_infoToken=$token; path=/'; document.cookie = 'fendral_lastLoginTime=$expiry; path=/'; location.reload(); true" >/dev/null || true
sleep 15
[ "$(js '!!document.querySelector(".pet-info__count")')" = true ] || { echo "the pet page did not come back after the login" >&2; exit 1; }
pet_renderer=$(find_pet_renderer)
sleep 3
idle_cpu "logged in"
echo "(b) PSS: whole tree $(mib "$(tree_pss_kib "$pid")") MiB ($(tree_pids "$pid" | wc -l) processes), pet page renderer $(mib "$(pss_kib "$pet_renderer")") MiB"

heap() { js '(gc(), gc(), performance.memory.usedJSHeapSize)'; }
sample() { # tree PSS, pet renderer PSS (KiB), JS heap (bytes) after a forced GC, main process PSS, tree private (KiB)
  local h
  h=$(heap)
  sleep 2
  echo "$(tree_pss_kib "$pid") $(pss_kib "$pet_renderer") $h $(pss_kib "$pid") $(tree_private_kib "$pid")"
}
before_count=$(js 'document.querySelector(".pet-info__count").textContent')
"$work/input_soak" $((soak_minutes * 60)) 10 1 >"$work/soak.txt" &
soak=$!
five=$((soak_minutes < 5 ? soak_minutes : 5))
sleep $((five * 60))
read -r tree5 renderer5 heap5 main5 private5 < <(sample)
wait "$soak"
read -r tree30 renderer30 heap30 main30 private30 < <(sample)
read -r keys clicks <"$work/soak.txt"
echo "(c) soak: $keys keys and $clicks clicks over $soak_minutes min (logged in)"
awk -v a="$tree5" -v b="$tree30" -v ra="$renderer5" -v rb="$renderer30" -v ha="$heap5" -v hb="$heap30" -v ma="$main5" -v mb="$main30" -v pa="$private5" -v pb="$private30" -v m="$soak_minutes" -v f="$five" 'BEGIN {
  printf "    minute %d: tree PSS %.1f MiB, tree private %.1f MiB, main process PSS %.1f MiB, pet renderer PSS %.1f MiB, JS heap %.2f MiB\n", f, a / 1024, pa / 1024, ma / 1024, ra / 1024, ha / 1048576
  printf "    minute %d: tree PSS %.1f MiB, tree private %.1f MiB, main process PSS %.1f MiB, pet renderer PSS %.1f MiB, JS heap %.2f MiB\n", m, b / 1024, pb / 1024, mb / 1024, rb / 1024, hb / 1048576
  printf "    growth: tree PSS %+.2f %%, tree private %+.2f %%, main process PSS %+.2f %%, pet renderer PSS %+.2f %%, JS heap %+.3f MiB\n", 100 * (b - a) / a, 100 * (pb - pa) / pa, 100 * (mb - ma) / ma, 100 * (rb - ra) / ra, (hb - ha) / 1048576
}'
shown=$(js 'document.querySelector(".pet-info__count").textContent')
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" 2>/dev/null || true
pid=
# Logged in, the page hands counted clicks over to the service: the stored
# total and the key-press file together must hold every injected one.
server_total=$(node -e '
  fetch(process.argv[1] + "/api/frontend/user/me", { headers: { Authorization: "Bearer " + process.argv[2] } })
    .then((r) => r.json()).then((j) => console.log(j.data.total_click_count))' "$standin" "$token")
stored=$(node -e '
  const key = "*9S}=:=31|0V35iVmCyNM*{}K"
  const bytes = require("fs").readFileSync(process.argv[1])
  console.log(JSON.parse(Buffer.from(bytes.map((b, i) => b ^ key.charCodeAt(i % key.length))).toString()).t)' \
  "$work/home/.config/com.fendral.nolumoxle.global/key_press_count_global-global-prod.dat")
echo "    pet showed $shown (from $before_count); key-press file after SIGTERM: $stored; the service's total: $server_total; together $((stored + server_total)), injected: $((keys + clicks))"
