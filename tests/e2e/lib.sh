# Helpers for whole-program tests; sourced by each tests/e2e/*.test.sh.
set -euo pipefail

program_pids=()
stop_programs() {
  local pid
  for pid in "${program_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${program_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_programs EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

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
