# The forced update on the whole program, over IPC, with the stand-in
# publishing 1.0.5 signed with the build's test key and the test installer as
# its package: the notice locks the program, the drip-fed package is
# downloaded with progress and installed, the installer is started with the
# update's command line from a private folder, and the program ends with 0.
# Refused packages (tampered, bound to another release, cut off, an ELF that
# cannot run) start nothing and leave the program running; a package host
# that never answers fails the download at its stall limit (shortened to 3 s
# here) with the retry button back; three failed installs of a 160 MiB
# package leave no copy of it behind; a retry with a good package installs.
# Before the installer starts, the update is tracked at the collector and the
# pet page, logged in, closes its room connection (the quit's exit sequence).
# A full disk and game mode: forced_update_limits.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"
source "$(dirname "$0")/update_lib.sh"
export NOLU_TEST_UPDATE_STALL_MS=3000

# The test installer with 12 MiB of padding: a drip-fed download of many chunks that lasts seconds.
pad=$((12 * 1024 * 1024))
publish "$installer" "$pad"
control update-package '{"mode":"drip"}'

# check_then JS: checks, downloads with progress into window.events, then runs JS with `meta` and `bytes`.
download_js() {
  echo "window.events = []; window.outcome = 'pending';
    window.channel = __NOLU_IPC__.channel((m) => events.push(m.event));
    __NOLU_IPC__.invoke('check_app_update', {endpoint: '$manifest_url'})
      .then((meta) => { window.meta = meta; return __NOLU_IPC__.invoke('plugin:updater|download', {rid: meta.rid, onEvent: channel}) })
      .then((bytes) => { window.bytes = bytes; $1 })
      .then((v) => { outcome = 'done' }, (e) => { outcome = String(e) }); true"
}

# ---- the pet page's silent check finds 1.0.5 and the notice locks the program ----
start_companion
wait_for_window "强制更新" 20 >/dev/null || fail "no 强制更新 window within 20 s of the start"
echo "ok: the silent check put up 强制更新"

# The update window is in front of the program's other windows, whichever appeared first: a click
# at the centre of its "Update Now" button reaches it, with the about window shown at the start and
# when the about window opens after it.
probe="$NOLU_BIN_DIR/nolu_x11_probe"
update_window=$(printf '0x%x' "$(wait_for_window "强制更新" 5)")
button_centre() {
  local origin xy
  origin=$(xwininfo -id "$update_window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x " " y}')
  xy=$(js '#/update' "(() => { const r = document.querySelector('.app-update__primary').getBoundingClientRect(); return Math.round((r.left + r.width / 2) * devicePixelRatio) + ' ' + Math.round((r.top + r.height / 2) * devicePixelRatio) })()" | tr -d '"')
  echo $((${origin% *} + ${xy% *})) $((${origin#* } + ${xy#* }))
}
update_on_top() {
  local i at
  for ((i = 0; i < 50; i++)); do
    at=$("$probe" top $(button_centre))
    [ "$at" = "$update_window" ] && break
    sleep 0.1
  done
  echo "$at"
}
expect "the update button belongs to the update window" "$(update_on_top)" "$update_window"
expect "the about window is closed" "$(js '#/about' "__NOLU_IPC__.invoke('close_about_window').then(() => true)")" true
js "$main" "__NOLU_IPC__.invoke('open_about_window').then(() => true)" >/dev/null
wait_for_window "About Nolu Moxle" 10 >/dev/null || fail "the about window did not open"
expect "with the about window opened after it, the update button belongs to the update window" \
  "$(update_on_top)" "$update_window"
expect "the update window has the focus" "$(printf '0x%x' "$(xdotool getactivewindow)")" "$update_window"
expect "locked" "$(js "$main" "__NOLU_IPC__.invoke('is_force_update_locked')")" true
expect "the page shows 1.0.5" "$(js '#/update' "document.querySelector('.app-update__title')?.innerText.includes('1.0.5')")" true
expect "the panel refuses" \
  "$(js "$main" "__NOLU_IPC__.invoke('open_panel_window', {payload: {}}).catch((e) => e)")" '"需要先完成版本更新"'
expect "the stored detail" "$(js '#/update' "__NOLU_IPC__.invoke('get_app_update_detail').then((d) => d.newVersion)")" '"1.0.5"'
screenshot "$NOLU_E2E_OUT/forced-update-window.png"

# ---- logged in: the pet page holds a room connection that the update's exit must close ----
bob=$(node -e '
  const origin = process.argv[1]
  ;(async () => {
    const accounts = await (await fetch(origin + "/__standin/auth-accounts")).json()
    const bob = accounts.find((a) => a.cuid === "cuid-bob")
    const login = await (await fetch(origin + "/api/auth/login", { method: "POST", headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ cuid: bob.cuid, accessToken: bob.accessToken, playerId: 0, serverId: "0" }) })).json()
    const me = await (await fetch(origin + "/api/frontend/user/me", { headers: { Authorization: "Bearer " + login.data.token } })).json()
    console.log(login.data.token + " " + me.data.id)
  })()' "$standin")
bob_token=${bob% *} bob_id=${bob#* }
[ -n "$bob_token" ] && [ -n "$bob_id" ] || fail "no login at the stand-in"
js "$main" "document.cookie = 'fendral_infoToken=$bob_token; path=/'; document.cookie = 'fendral_lastLoginTime=$(($(date +%s) + 6 * 86400)); path=/'; location.reload(); true" >/dev/null || true
sleep 1
wait_for_ipc "$main"
# room_state EXPRESSION: evaluates EXPRESSION over the stand-in's room record `r` and Bob's id `id`.
room_state() {
  curl -sf "$standin/__standin/rooms" | node -e 'const r = JSON.parse(require("fs").readFileSync(0)); const id = Number(process.argv[1])
    console.log(JSON.stringify(eval(process.argv[2])))' "$bob_id" "$1"
}
for ((i = 0; i < 100; i++)); do [ "$(room_state 'r.users.some((u) => u.id === id && u.connected)')" = true ] && break; sleep 0.2; done
expect "the pet page's room connection" "$(room_state 'r.users.some((u) => u.id === id && u.connected)')" true
closed_before=$(room_state 'r.closed.length')

# ---- a refused package starts nothing and the program runs on; a retry installs ----

refused() { # refused WHAT EXPECTED-TEXT-PART
  js "$main" "$(download_js "return __NOLU_IPC__.invoke('plugin:updater|install', {updateRid: meta.rid, bytesRid: bytes})")" >/dev/null
  local out
  out=$(wait_outcome)
  case "$out" in *"$2"*) echo "ok: $1 refused ($out)" ;; *) fail "$1: $out" ;; esac
  kill -0 "$last_pid" || fail "$1: the program ended"
  [ ! -s "$NOLU_TEST_INSTALLER_LOG" ] || fail "$1: an installer was started"
}
control update-package '{"mode":"tampered"}'
refused "a tampered package" "The signature verification failed"
control update-package '{"mode":"drip"}'
control update-signature '{"mode":"other-version"}'
refused "a package signed for another release" "does not belong to release"
control update-signature '{"mode":"ok"}'
control update-package '{"mode":"cut"}'
refused "a cut-off body" "error decoding response body"
expect "no Finished after a cut-off body" "$(js "$main" 'events.includes("Finished")')" false
control update-package '{"mode":"drip"}'
printf '\177ELF not a program' >"$NOLU_E2E_OUT/broken-elf"
publish "$NOLU_E2E_OUT/broken-elf"
refused "an ELF that cannot run" "Exec format error"

# attempt_by_page EXPECTED-TEXT-PART: the update page's button, until main has
# reported the attempt failed; the page shows the failure and its button again.
failures_logged() { program_log | grep -c 'event=install_failed' || true; }
attempt_by_page() {
  local before i text
  before=$(failures_logged)
  js '#/update' "document.querySelector('.app-update__primary').click(); true" >/dev/null
  for ((i = 0; i < 300; i++)); do [ "$(failures_logged)" -gt "$before" ] && break; sleep 0.2; done
  [ "$i" -lt 300 ] || fail "no failed attempt within 60 s of the click"
  for ((i = 0; i < 50; i++)); do
    [ "$(js '#/update' "document.querySelector('.app-update__panel')?.dataset.phase")" = '"failed"' ] && break
    sleep 0.1
  done
  text=$(js '#/update' "document.querySelector('.app-update__status')?.innerText")
  case "$text" in *"$1"*) ;; *) fail "the page after the failed attempt: $text" ;; esac
  expect "the retry button is back" "$(js '#/update' "!!document.querySelector('.app-update__primary')")" true
  kill -0 "$last_pid" || fail "the program ended after a failed attempt"
}

# ---- a package host that takes the request and never answers ----
control update-package '{"mode":"silent"}'
publish "$installer" "$pad"
start_ms=$(($(date +%s%N) / 1000000))
attempt_by_page "no data for 3 s"
echo "ok: a silent package host failed the download $(($(date +%s%N) / 1000000 - start_ms)) ms after the click"
control update-package '{"mode":"drip"}'

# ---- failed installs keep no copy of the package ----
private_kib() { awk '/^Private_Dirty:/ {print $2}' "/proc/$last_pid/smaps_rollup"; }
big=$((160 * 1024 * 1024))
control update-package '{"mode":"ok"}'
publish "$NOLU_E2E_OUT/broken-elf" "$big"
before_kib=$(private_kib)
for attempt in 1 2 3; do
  attempt_by_page "Exec format error"
  echo "private memory after failed install $attempt: +$(($(private_kib) - before_kib)) KiB"
done
grown_kib=$(($(private_kib) - before_kib))
[ "$grown_kib" -lt $((2 * big / 1024)) ] ||
  fail "three failed installs of a 160 MiB package grew the program by $grown_kib KiB"
echo "ok: three failed installs of a 160 MiB package grew the program by $grown_kib KiB"
control update-package '{"mode":"drip"}'

# The retry with the good package, by the update page's own button: main downloads and installs.
publish "$installer" "$pad"
clicked_ms=$(($(date +%s%N) / 1000000))
js '#/update' "document.querySelector('.app-update__primary').click(); true" >/dev/null
sleep 3
screenshot "$NOLU_E2E_OUT/forced-update-progress.png"
expect "progress shows" "$(js '#/update' "document.querySelector('[role=progressbar]')?.getAttribute('aria-valuenow') > 0" 2>/dev/null || echo gone)" true
# A silent check of the page may have kept the release while the stand-in
# signed it for another version; that attempt is refused, drops what it kept,
# and the page's retry checks the release anew.
retried=
for ((i = 0; i < 900; i++)); do
  kill -0 "$last_pid" 2>/dev/null || break
  if ((i % 10 == 0)) &&
    [ "$(js '#/update' "document.body.innerText.includes('does not belong to release')" 2>/dev/null)" = true ]; then
    [ -z "$retried" ] || fail "the retry was refused too"
    retried=1
    echo "note: a silent check had kept the release signed for another version; retrying"
    js '#/update' "document.querySelector('.app-update__primary').click(); true" >/dev/null
  fi
  sleep 0.1
done
wait_exit "$last_pid" 60
[ "$status" = 0 ] || fail "the program ended with $status after the install"
echo "ok: the program ended with 0 after starting the installer"
for ((i = 0; i < 100; i++)); do [ -s "$NOLU_TEST_INSTALLER_LOG" ] && break; sleep 0.1; done
first=$(head -n 1 "$NOLU_TEST_INSTALLER_LOG")
expect "installer arguments" "$(node -e 'const v = JSON.parse(process.argv[1]); const a = v.args
  console.log(JSON.stringify([a.slice(0, 3), a[3].startsWith("/OTAEXE=/") && !a[3].includes("\""), a[4]]))' "$first")" \
  '[["/P","/R","/UPDATE"],true,"/ARGS"]'
expect "private folder and file" "$(node -e 'const v = JSON.parse(process.argv[1]); console.log(v.folderMode + " " + v.fileMode)' "$first")" \
  "700 700"
case "$(node -e 'console.log(JSON.parse(process.argv[1]).program)' "$first")" in
  */NoluMoxleInstaller-$(id -u)/*-1.0.5-updater-??????/*-1.0.5-installer.exe) echo "ok: staged in the per-user folder" ;;
  *) fail "installer started from $(node -e 'console.log(JSON.parse(process.argv[1]).program)' "$first")" ;;
esac
for ((i = 0; i < 80; i++)); do [ "$(wc -l <"$NOLU_TEST_INSTALLER_LOG")" -ge 2 ] && break; sleep 0.1; done
echo "install click to installer start: $(node -e 'console.log(JSON.parse(process.argv[1]).startedAtMs - Number(process.argv[2]))' "$first" "$clicked_ms") ms (drip-fed 12 MiB)"
expect "the starter is gone 5 s later" "$(sed -n 2p "$NOLU_TEST_INSTALLER_LOG")" '{"starterRunningAfter5s":false}'
grep -q 'ForceUpdateLock\|event=window_shown version=1.0.5' <<<"$(program_log)" || fail "no window_shown line in the log"
echo "ok: the shown notice is in the program log"

# The exit sequence ran before the installer started: the update's events left
# for the collector, and the pet page closed its room connection itself.
events=$(curl -sf "$standin/__standin/collector" | node -e 'const c = JSON.parse(require("fs").readFileSync(0))
  console.log([...new Set(c.accepted.map((a) => a.item["#event_name"]).filter((n) => n?.startsWith("app_update")))].sort().join(" "))')
for event in app_update app_update_begin app_update_complete; do
  [[ " $events " == *" $event "* ]] || fail "the collector has no $event: $events"
done
echo "ok: the collector has $events"
started_at=$(installer_line 1 'v.startedAtMs')
closing=$(room_state "r.closed.slice($closed_before).filter((c) => c.id === id).map((c) => [c.reason, c.at <= $started_at])")
expect "how the room connection ended, and before the installer started" "$closing" '[["client namespace disconnect",true]]'
