#!/usr/bin/env bash
# Measures the companion in a busy room on the test desktop and prints:
#  (a) CPU (% of one core) of the whole process tree: idle in an empty room
#      (the baseline), while 50 simulated members join, tap, emote, change
#      looks, drop and leave for ROOM_MINUTES (default 10), and in the 60 s
#      after, each with its ratio to the baseline;
#  (b) the pet page's event-loop lag p99 (a 50 ms timer's lateness) in each phase;
#  (c) the page's JS heap after a forced GC (compiled code included, which
#      grows while the page warms up), its DOM nodes and its live JS event
#      listeners, before and after the churn, and the heap after a second
#      churn half as long (a page that only warmed up does not grow again);
#  (d) the same CPU and lag under 200 taps and 20 emotes a second for 30 s.
# The machine's load average is printed with the figures: compare ratios.
#   tools/measure_rooms.sh [BUILD_DIR]   (runs on the test desktop when no display is set)
#   ROOM_MINUTES and IDLE_SECONDS (default 60) shorten a trial run.
#   ROOM_PROFILE_DIR=DIR also writes heap snapshots before and after each churn (and
#   prints what grew, tools/heap_growth.mjs) and
#   a CPU profile of 30 s of churn taken before its CPU window (the members stay
#   30 s longer), and prints the functions that took most.
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "$@"
room_minutes=${ROOM_MINUTES:-10}
idle_seconds=${IDLE_SECONDS:-60}
profile_dir=${ROOM_PROFILE_DIR:-}
profile_seconds=0
[ -z "$profile_dir" ] || { mkdir -p "$profile_dir"; profile_dir=$(cd "$profile_dir" && pwd); profile_seconds=30; }

begin_measured
members_pid=
cleanup() {
  [ -z "$members_pid" ] || { kill "$members_pid" 2>/dev/null; wait "$members_pid" 2>/dev/null; }
  end_measured
}
trap cleanup EXIT

start_standin "$work"
standin=http://127.0.0.1:$standin_port

# Ann logs in and creates the room the members join.
read -r token room < <(node -e '
  const origin = process.argv[1]
  const call = async (path, body, token) => (await fetch(origin + path, {
    method: body === undefined ? "GET" : "POST",
    headers: { "Content-Type": "application/json", ...(token ? { Authorization: "Bearer " + token } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  })).json()
  ;(async () => {
    const ann = (await call("/__standin/auth-accounts")).find((a) => a.cuid === "cuid-ann")
    const token = (await call("/api/auth/login", { cuid: ann.cuid, accessToken: ann.accessToken, ...ann.players[0] })).data.token
    await call("/api/frontend/user/me", undefined, token)
    console.log(token, (await call("/api/frontend/rooms", {}, token)).data.room_no)
  })()' "$standin")

start_measured "$work/home" QTWEBENGINE_CHROMIUM_FLAGS="--host-resolver-rules=\"$standin_rule\""
js() { page_js =app://localhost/index.html "$1"; }
probe() { node --experimental-websocket "$root/tools/page_probe.mjs" "$port" app://localhost/index.html "$@"; }
expiry=$(($(date +%s) + 6 * 86400))
js "document.cookie = 'fendral_infoToken=$token; path=/'; document.cookie = 'fendral_lastLoginTime=$expiry; path=/'; location.reload(); true" >/dev/null || true
sleep 2
wait_for_bridge
sleep 15 # logged in, back in the room, catalogue loaded

# The page's lag probe: a 50 ms timer records how late it fires; lag_p99 reads
# and restarts it. Its 20 wake-ups a second are not part of the idle figure.
start_lag_probe() {
  js '(() => {
  window.__roomLag = []
  const run = (window.__roomLagRun = {})
  let due = performance.now() + 50
  const tick = () => {
    if (window.__roomLagRun !== run) return
    const now = performance.now()
    window.__roomLag.push(Math.max(0, now - due))
    due = now + 50
    setTimeout(tick, 50)
  }
  setTimeout(tick, 50)
  return true
})()' >/dev/null
}
stop_lag_probe() { js 'window.__roomLagRun = null; true' >/dev/null; }
# A page too busy to answer within the evaluation's 30 s reads as "busy", not as the end of the run.
lag_p99() { js '(() => { const l = window.__roomLag.sort((a, b) => a - b); window.__roomLag = []; return l.length ? l[Math.floor(l.length * 0.99)].toFixed(1) : "n/a" })()' | tr -d '"' | grep -x '[0-9.]*\|n/a' || echo busy; }
page_state() { probe counters; } # heap MiB, DOM nodes, live listeners, after a forced collection

# cpu_over SECONDS: % of one core of the tree over that many seconds; the
# busiest processes of that window go to $work/busiest.
cpu_over() {
  tree_idle_cpu "$pid" "$1" "$work/cpu"
  sort -k3 -rn "$work/cpu" | head -n 3 | awk '{ printf "%s%s %s %%", (NR > 1 ? ", " : ""), $2, $3 }' >"$work/busiest"
}
busiest() { echo "    busiest processes: $(cat "$work/busiest")"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
read -r heap0 nodes0 listeners0 <<<"$(page_state)"
[ -z "$profile_dir" ] || probe heap "$profile_dir/before.heapsnapshot"
idle=$(cpu_over "$idle_seconds")
cp "$work/busiest" "$work/idle-busiest"
start_lag_probe
sleep 10
idle_lag=$(lag_p99)
cp "$work/idle-busiest" "$work/busiest"
echo "(a) idle in an empty room, ${idle_seconds} s: tree CPU $idle %; (b) lag p99 $idle_lag ms (over 10 s)"
busiest

node "$root/tools/room_members.mjs" --origin "$standin" --room "$room" --members 50 --seconds $((room_minutes * 60 + profile_seconds)) >"$work/members.txt" 2>&1 &
members_pid=$!
if [ -n "$profile_dir" ]; then
  echo "    where the churn's first $profile_seconds s went (page profile, self time):"
  probe profile "$profile_seconds" "$profile_dir/churn.cpuprofile" | sed 's/^/      /'
  lag_p99 >/dev/null
fi
churn=$(cpu_over $((room_minutes * 60)))
churn_lag=$(lag_p99)
wait "$members_pid" || true
members_pid=
echo "(a) 50 members joining and leaving, $room_minutes min: tree CPU $churn % ($(ratio "$churn" "$idle")x idle); (b) lag p99 $churn_lag ms"
busiest
echo "    members: $(tail -n 1 "$work/members.txt")"
stop_lag_probe
after=$(cpu_over 60)
cp "$work/busiest" "$work/after-busiest"
start_lag_probe
sleep 10
echo "(a) the 60 s after: tree CPU $after % ($(ratio "$after" "$idle")x idle); (b) lag p99 $(lag_p99) ms (over 10 s)"
echo "    busiest processes: $(cat "$work/after-busiest")"
read -r heap1 nodes1 listeners1 <<<"$(page_state)"
[ -z "$profile_dir" ] || probe heap "$profile_dir/after.heapsnapshot"
echo "(c) JS heap after GC $heap0 -> $heap1 MiB; DOM nodes $nodes0 -> $nodes1; live JS listeners $listeners0 -> $listeners1"
second_seconds=$((room_minutes * 30))
node "$root/tools/room_members.mjs" --origin "$standin" --room "$room" --members 50 --seconds "$second_seconds" >"$work/members2.txt" 2>&1 &
members_pid=$!
wait "$members_pid" || true
members_pid=
sleep 10
read -r heap2 nodes2 listeners2 <<<"$(page_state)"
[ -z "$profile_dir" ] || probe heap "$profile_dir/after-second.heapsnapshot"
echo "    after a second churn of $second_seconds s: JS heap $heap2 MiB ($(awk -v a="$heap1" -v b="$heap2" 'BEGIN { printf "%+.2f", b - a }') MiB), DOM nodes $nodes2, live JS listeners $listeners2"
if [ -n "$profile_dir" ]; then
  echo "    what the heap gained in the first churn, then in the second:"
  node "$root/tools/heap_growth.mjs" "$profile_dir/before.heapsnapshot" "$profile_dir/after.heapsnapshot" 8 | sed 's/^/      /'
  node "$root/tools/heap_growth.mjs" "$profile_dir/after.heapsnapshot" "$profile_dir/after-second.heapsnapshot" 8 | sed 's/^/      /'
fi

node "$root/tools/room_members.mjs" --origin "$standin" --room "$room" --members 20 --seconds 30 --churn 0 \
  --taps-per-second 200 --emotes-per-second 20 >"$work/burst.txt" 2>&1 &
members_pid=$!
sleep 5 # the members are in
burst=$(cpu_over 30)
echo "(d) 200 taps and 20 emotes a second, 30 s: tree CPU $burst % ($(ratio "$burst" "$idle")x idle); lag p99 $(lag_p99) ms"
busiest
wait "$members_pid" || true
members_pid=
echo "    members: $(tail -n 1 "$work/burst.txt")"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
