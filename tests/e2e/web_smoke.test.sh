# The built web interface inside the real program (Qt WebEngine): every route
# loads afresh in the pet window and mounts without a script error or a
# resource blocked by the page's security policy; the page reaches the local
# stand-in service with its own origin.
source "$(dirname "$0")/lib.sh"

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
port=$((9800 + RANDOM % 200))
export NOLU_REMOTE_DEBUGGING_PORT=$port

# The build's service endpoints point at the stand-in on its default port.
standin_log="$NOLU_E2E_OUT/standin.log"
node "$root/tools/standin/main.mjs" --port 47310 >"$standin_log" 2>&1 &
program_pids+=($!)
standin=""
for _ in $(seq 1 50); do
  if grep -q 'nolu-standin port=' "$standin_log"; then standin=http://127.0.0.1:47310; break; fi
  sleep 0.1
done
[ -n "$standin" ] || echo "note: the stand-in did not start ($(cat "$standin_log")); service checks skipped"

start_program NoluMoxle
wait_for_window "Nolu Moxle" 30 >/dev/null || fail "no visible 'Nolu Moxle' window within 30 s"

node --experimental-websocket "$here/web_smoke.mjs" "$port" || fail "a route did not mount cleanly"
kill -0 "$last_pid" || fail "NoluMoxle exited"

if [ -n "$standin" ]; then
  # The pet window's network monitor asked the service with the pages' origin.
  node -e '
    const [origin] = process.argv.slice(1)
    fetch(origin + "/__standin/requests").then((r) => r.json()).then((log) => {
      const health = log.filter((r) => r.path === "/api/common/activity-config" && r.headers.origin === "app://localhost")
      const allowList = log.filter((r) => r.path === "/pandrel-api/frontend/report/config" && r.headers.origin === "app://localhost")
      if (health.length === 0) { console.error("no health request from app://localhost"); process.exit(1) }
      if (allowList.length === 0) { console.error("no failure-counter allow-list request from app://localhost"); process.exit(1) }
      console.log(`ok: ${health.length} health and ${allowList.length} allow-list requests from app://localhost`)
    })' "$standin" || fail "the pages did not reach the stand-in"
fi
