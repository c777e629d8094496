# scripts/run.sh as a newcomer meets it on a machine without a display: it
# builds (nothing is left to build here), starts the test desktop and the
# companion on it, and takes its screenshot once the pet window shows the pet,
# saying where the pet is drawn; when the pet does not come in time, it says so.
source "$(dirname "$0")/lib.sh"
root=$(cd "$e2e_dir/../.." && pwd)
build_dir=$(dirname "$NOLU_BIN_DIR")
shot=$build_dir/screenshots/run.png
log=$NOLU_E2E_OUT/run.log
# The build step keeps the edition this build was made for.
NOLU_EDITION=$(sed -n 's/^NOLU_EDITION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
export NOLU_EDITION=${NOLU_EDITION:-global}

run=
# start_run [NAME=VALUE...]: run.sh without a display, in a session of its own,
# so that the whole run (its desktop too) can be stopped as Ctrl-C would.
start_run() {
  rm -f "$shot"
  env -u DISPLAY NOLU_BUILD_DIR="$build_dir" "$@" setsid "$root/scripts/run.sh" >"$log" 2>&1 &
  run=$!
}
stop_run() {
  [ -n "$run" ] || return 0
  kill -TERM -- "-$run" 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  run=
}
trap 'stop_run; stop_programs' EXIT

# The page processes of the run's web engine: the processes its zygotes forked.
renderers() {
  ps -s "$run" -o pid=,ppid=,comm= 2>/dev/null |
    awk '$3 == "QtWebEngineProc" { parent[$1] = $2 } END { for (p in parent) if (parent[p] in parent) print p }'
}

# hold_renderers SECONDS: a first start on a slow machine. The page processes
# are stopped as they appear, for SECONDS from the first one's start, so that
# the page paints well after its window maps; then they go on.
hold_renderers() {
  local held=() since='' pid i
  for ((i = 0; i < 1200; i++)); do
    for pid in $(renderers); do
      [[ " ${held[*]} " == *" $pid "* ]] && continue
      kill -STOP "$pid" 2>/dev/null && held+=("$pid") && since=${since:-$SECONDS}
    done
    [ -z "$since" ] || ((SECONDS - since < $1)) || break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.05
  done
  ((${#held[@]})) || fail "no page process of the companion was seen: $(tail -n 20 "$log")"
  kill -CONT "${held[@]}" 2>/dev/null || true
  echo "held ${#held[@]} page processes for $1 s"
}

# said: run.sh's line about its screenshot, once it is there (run.sh gives the
# pet 60 s from the start, after a build that has nothing to do).
said() {
  local i
  for ((i = 0; i < 1200; i++)); do
    grep -q '^Screenshot: ' "$log" && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  grep '^Screenshot: ' "$log" || fail "run.sh took no screenshot: $(tail -n 20 "$log")"
}

start_run
hold_renderers 5
line=$(said)
grep -q '^No display was set: NoluMoxle runs on the test desktop :[0-9]*\.$' "$log" || fail "run.sh did not say where the companion runs"
[[ "$line" =~ ^Screenshot:\ (.*)\ shows\ the\ pet,\ drawn\ at\ (([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+))\.$ ]] ||
  fail "the screenshot does not show the pet: $line"
[ "${BASH_REMATCH[1]}" = "$shot" ] || fail "the screenshot is not $shot: $line"
area=${BASH_REMATCH[2]} width=${BASH_REMATCH[3]} height=${BASH_REMATCH[4]}
[ -s "$shot" ] || fail "no $shot"
cp "$shot" "$NOLU_E2E_OUT/run.png"

# The named area is the pet: a figure of many colours, far smaller than the
# screen, where the same area of the bare desktop in the top left corner is plain.
read -r screen_width screen_height <<<"$(identify -format "%w %h" "$shot")"
((width * height * 8 < screen_width * screen_height)) || fail "the pet's area $area is most of the screen"
pet=$(distinct_colours "$shot" "$area")
bare=$(distinct_colours "$shot" "${width}x${height}+0+0")
[ "$pet" -gt 64 ] || fail "the area $area holds $pet colours: no pet"
[ "$bare" -le 4 ] || fail "the bare desktop at the top left holds $bare colours"
echo "ok: run.png shows the pet at $area ($pet colours; the bare desktop beside it $bare)"

grep -q '^Stop with Ctrl-C\.$' "$log" || fail "run.sh did not say how to stop"
kill -0 "$run" 2>/dev/null || fail "the run ended after its screenshot: $(tail -n 20 "$log")"
echo "ok: the companion runs on until stopped"

# Ctrl-C, as a terminal sends it to the whole run: the desktop goes at once, the
# companion quits as from its tray, and nothing aborts on the way.
kill -INT -- "-$run"
for ((i = 0; i < 200; i++)); do
  [ -z "$(ps -s "$run" -o pid= 2>/dev/null)" ] && break
  sleep 0.1
done
left=$(ps -s "$run" -o pid=,comm= 2>/dev/null || true)
[ -z "$left" ] || fail "20 s after Ctrl-C the run still has: $left"
wait "$run" 2>/dev/null || true
run=
! grep -iE 'terminate called|aborted|core dumped|connection broke|X connection to .* broken' "$log" ||
  fail "the run did not end quietly: $(tail -n 20 "$log")"
program_log=$(cat "$HOME"/.local/share/com.fendral.nolumoxle.*/logs/"Nolu Moxle.log")
tail -n 1 <<<"$program_log" | grep -q '\[shutdown\] exit code 0$' ||
  fail "the companion did not end through its quit: $(tail -n 5 <<<"$program_log")"
echo "ok: Ctrl-C ends the desktop and the companion quietly"

# A pet that does not come within the limit: the screenshot is taken then, and says so.
start_run NOLU_RUN_SHOT_LIMIT=3
hold_renderers 8
line=$(said)
[ "$line" = "Screenshot: $shot shows no pet: it was not drawn within 3 s." ] || fail "a late pet is not named: $line"
stop_run
echo "ok: a pet not drawn within the limit is said to be missing"
