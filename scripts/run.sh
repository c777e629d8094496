#!/usr/bin/env bash
# Builds and starts the companion. On a display it starts there; without one it
# starts the test desktop, runs the companion on it and writes a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build_dir.sh"
"$root/scripts/build.sh"
# The web engine refuses its sandbox as root.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$build_dir/bin/NoluMoxle" "$@"
fi

shot="$build_dir/screenshots/run.png"
mkdir -p "$(dirname "$shot")"
export NOLU_RUN_SHOT="$shot"
exec "$root/scripts/test-desktop.sh" bash -c '
  "$0" "$@" &
  pid=$!
  trap "kill $pid 2>/dev/null; wait $pid" INT TERM
  for i in $(seq 1 300); do
    xdotool search --onlyvisible --name "^Nolu Moxle\$" >/dev/null 2>&1 && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  import -window root "$NOLU_RUN_SHOT"
  echo "No display was set: NoluMoxle runs on the test desktop $DISPLAY."
  echo "Screenshot: $NOLU_RUN_SHOT (stop with Ctrl-C)"
  wait $pid
' "$build_dir/bin/NoluMoxle" "$@"
