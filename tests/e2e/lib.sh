# Helpers for whole-program tests; sourced by each tests/e2e/*.test.sh.
set -euo pipefail
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

program_pids=()
stop_programs() {
  local pid
  for pid in "${program_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${program_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  release_ports
}
trap stop_programs EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# own_pids PGREP_ARGS...: the matching processes of this test only (tests run side by side under
# one user, each with its own HOME).
own_pids() {
  local p
  for p in $(pgrep -u "$(id -u)" "$@" || true); do
    grep -qzxF "HOME=$HOME" "/proc/$p/environ" 2>/dev/null && echo "$p"
  done
  return 0
}

# start_program NAME [ARGS...]: starts a built program in the background, output to $NOLU_E2E_OUT/NAME.log.
start_program() {
  local name=$1; shift
  "$NOLU_BIN_DIR/$name" "$@" >"$NOLU_E2E_OUT/$name.log" 2>&1 &
  program_pids+=($!)
  last_pid=$!
}

# wait_for_window TITLE [SECONDS]: prints the id of a visible window with that exact title.
wait_for_window() {
  local title=$1 seconds=${2:-30} i id
  for ((i = 0; i < seconds * 10; i++)); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# screenshot FILE: the whole screen as PNG.
screenshot() { import -window root "$1"; }

# distinct_colours FILE [GEOMETRY]: how many colours an area of a PNG holds.
distinct_colours() {
  local file=$1 crop=${2:-}
  if [ -n "$crop" ]; then convert "$file" -crop "$crop" +repage -format '%k' info:
  else convert "$file" -format '%k' info:; fi
}

# lacks_companion_commands EVAL: the program whose page EVAL (a function of a
# JavaScript expression) evaluates in, the installer or the uninstaller, does
# not have the companion's exit, about window, elevated autostart and boot
# diagnostics commands: each is not found, with arguments it would read.
lacks_companion_commands() {
  local call command got
  for call in 'exit_app {}' 'open_about_window {}' 'set_elevated_autostart {enabled: true}' \
    'get_boot_diagnostics {}'; do
    command=${call%% *}
    got=$("$1" "__NOLU_IPC__.invoke('$command', ${call#* }).then(() => 'answered', (e) => e)") ||
      fail "$command: $got"
    [ "$got" = "\"command $command not found\"" ] || fail "$command: got $got, expected not found"
  done
  echo "ok: no exit, about window, elevated autostart or boot diagnostics command"
}

# free_port: prints a loopback TCP port that nothing listens on now and that no other test holds.
# A port the system hands out (bind to port 0, the source of a connection) could go to another
# test's stand-in or program between the pick and the program's own bind: a test would then drive
# another test's program. So the ports come from below the system's range, each held by a lock
# folder that names this test's shell until it ends.
free_port() {
  local low high port i
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range
  high=$((low - 1)) low=$((low > 12000 ? low - 12000 : 1024))
  mkdir -p "$e2e_port_locks"
  for ((i = 0; i < 1000; i++)); do
    port=$((low + (RANDOM * 32768 + RANDOM) % (high - low + 1)))
    mkdir "$e2e_port_locks/$port" 2>/dev/null || continue
    echo "$$" >"$e2e_port_locks/$port/owner"
    if node -e 'const s = require("net").createServer().on("error", () => process.exit(1))
      .listen(+process.argv[1], "127.0.0.1", () => s.close())' "$port"; then
      echo "$port"
      return 0
    fi
    rm -rf "$e2e_port_locks/$port"
  done
  fail "no free port below the system's range"
}
# One folder for every test on the machine, whatever TMPDIR a test gives its programs.
e2e_port_locks=/tmp/nolu-e2e-ports
# release_ports: gives back the ports this test's shell holds.
release_ports() {
  local lock
  for lock in "$e2e_port_locks"/*/owner; do
    [ "$(cat "$lock" 2>/dev/null)" != "$$" ] || rm -rf "$(dirname "$lock")"
  done
}

# start_standin: starts the stand-in service on a port of its own choosing, sets
# `standin` to its origin and sends the program's requests for the stand-in's
# default address, which the build bakes in, to it through the web engine's host
# mapping: tests then neither collide with each other nor depend on that port
# being free. Fails with the reason when the stand-in does not start.
start_standin() {
  local log="$NOLU_E2E_OUT/standin.log" baked port="" pid i
  baked=$(sed -n 's/^export const STANDIN_DEFAULT_PORT = \([0-9]*\).*/\1/p' "$e2e_dir/../../web/buildSettings.ts")
  [ -n "$baked" ] || fail "no default stand-in port in web/buildSettings.ts"
  : >"$log" # made here: the background start may open it only after the first read
  node "$e2e_dir/../../tools/standin/main.mjs" --port 0 >"$log" 2>&1 &
  pid=$!
  program_pids+=("$pid")
  for ((i = 0; i < 100; i++)); do
    port=$(sed -n 's/^nolu-standin port=\([0-9]*\)$/\1/p' "$log")
    if [ -n "$port" ] || ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  [ -n "$port" ] || fail "the stand-in did not start: $(cat "$log")"
  standin=http://127.0.0.1:$port
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--host-resolver-rules=\"MAP 127.0.0.1:$baked 127.0.0.1:$port\""
  echo "stand-in at $standin for 127.0.0.1:$baked"
}
