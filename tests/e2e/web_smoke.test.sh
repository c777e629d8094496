# The built web interface inside the real program (Qt WebEngine): every route
# loads afresh in the pet window and mounts without a script error or a
# resource blocked by the page's security policy; the page reaches the local
# stand-in service with its own origin.
source "$(dirname "$0")/lib.sh"

here=$(cd "$(dirname "$0")" && pwd)
port=$(free_port)
export NOLU_REMOTE_DEBUGGING_PORT=$port
start_standin

start_program NoluMoxle
wait_for_window "Nolu Moxle" 30 >/dev/null || fail "no visible 'Nolu Moxle' window within 30 s"

node --experimental-websocket "$here/web_smoke.mjs" "$port" || fail "a route did not mount cleanly"
kill -0 "$last_pid" || fail "NoluMoxle exited"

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
