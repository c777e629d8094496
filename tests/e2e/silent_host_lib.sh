# A host on the loopback address that accepts every connection, reads nothing
# and sends nothing, for the tests of transfers that hang; sourced after
# lib.sh. Sets `silent_port`; `accepted` prints how many connections it took.
silent_log="$NOLU_E2E_OUT/silent-host.log"
: >"$silent_log"
node -e 'const held = []; let accepted = 0
  const server = require("net").createServer((socket) => { held.push(socket); console.log("accepted " + ++accepted) })
  server.listen(0, "127.0.0.1", () => console.log("port=" + server.address().port))' >"$silent_log" 2>&1 &
program_pids+=($!)
for ((i = 0; i < 100; i++)); do
  silent_port=$(sed -n 's/^port=//p' "$silent_log")
  [ -n "$silent_port" ] && break
  sleep 0.1
done
[ -n "$silent_port" ] || fail "the silent host did not start: $(cat "$silent_log")"
accepted() { grep -c '^accepted' "$silent_log" || true; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# within MS WHAT CONDITION: polls the shell condition until it holds; prints the milliseconds it took.
within() {
  local limit=$1 what=$2 start
  start=$(now_ms)
  until eval "$3"; do
    (($(now_ms) - start < limit)) || fail "$what: not within $limit ms"
    sleep 0.05
  done
  echo $(($(now_ms) - start))
}
