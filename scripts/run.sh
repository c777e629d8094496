#!/usr/bin/env bash
# Builds and starts the companion. On a display it starts there; without one it
# starts the test desktop, runs the companion on it and takes a screenshot of
# the desktop once the pet is drawn (at most NOLU_RUN_SHOT_LIMIT seconds, 60 by
# default, after the start), saying what the screenshot shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build_dir.sh"
program=$build_dir/bin/NoluMoxle

# The pet's area in the pet window's own pixels, in desktop coordinates
# (WIDTHxHEIGHT+X+Y), once the window shows more than a blank page: the page
# paints a while after the window maps.
pet_area() {
  local window=$1 picture colours box x y
  picture=$(mktemp --suffix=.png)
  import -window "$window" "$picture" 2>/dev/null || { rm -f "$picture"; return 1; }
  colours=$(identify -format '%k' "$picture" 2>/dev/null || echo 0)
  box=$(convert "$picture" -format '%@' info: 2>/dev/null || true)
  rm -f "$picture"
  [ "$colours" -gt 16 ] && [[ "$box" =~ ^([0-9]+x[0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  read -r x y <<<"$(xdotool getwindowgeometry --shell "$window" | awk -F= '$1 == "X" { x = $2 } $1 == "Y" { y = $2 } END { print x, y }')"
  echo "${BASH_REMATCH[1]}+$((x + BASH_REMATCH[2]))+$((y + BASH_REMATCH[3]))"
}

# On the test desktop: the companion, and the screenshot once the pet is drawn
# and has stayed in one place for 2 s (four looks after the first), since the
# page first draws it before it knows where the taskbar is.
if [ -n "${NOLU_RUN_SHOT:-}" ] && [ -n "${NOLU_TEST_DESKTOP:-}" ]; then
  limit=${NOLU_RUN_SHOT_LIMIT:-60}
  "$program" "$@" &
  pid=$!
  # Ctrl-C reaches the companion itself, which saves its counts and ends (its
  # desktop going away too): it gets 10 s for that. A stop meant for this
  # script alone is passed on at once.
  stop_companion() {
    local i
    for ((i = 0; i < $1; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" || exit
    exit
  }
  trap 'stop_companion 100' INT
  trap 'stop_companion 0' TERM
  echo "No display was set: NoluMoxle runs on the test desktop $DISPLAY."
  shows="no pet: it was not drawn within $limit s" last='' same=0 status=''
  deadline=$((SECONDS + limit))
  while ((SECONDS < deadline)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      shows="no pet: NoluMoxle ended first, with exit code $status"
      break
    fi
    area=''
    if window=$(xdotool search --onlyvisible --name '^Nolu Moxle$' 2>/dev/null | head -n 1); then
      area=$(pet_area "$window") || true
    fi
    if [ -n "$area" ] && [ "$area" = "$last" ]; then same=$((same + 1)); else same=0; fi
    if ((same == 4)); then
      shows="the pet, drawn at $area"
      break
    fi
    last=$area
    [ -z "$area" ] || shows="the pet, drawn at $area but not yet in one place by the limit of $limit s"
    sleep 0.5
  done
  import -window root "$NOLU_RUN_SHOT"
  echo "Screenshot: $NOLU_RUN_SHOT shows $shows."
  [ -z "$status" ] || exit "$status"
  echo "Stop with Ctrl-C."
  wait "$pid"
  exit
fi

"$root/scripts/build.sh"
# The web engine refuses its sandbox as root.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$program" "$@"
fi

shot="$build_dir/screenshots/run.png"
mkdir -p "$(dirname "$shot")"
NOLU_RUN_SHOT="$shot" exec "$root/scripts/test-desktop.sh" "$0" "$@"
