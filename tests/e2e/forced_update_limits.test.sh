# The forced update against game mode and a full disk, in one program start
# (the full disk needs mount rights and is skipped without them): a notice
# that arrives while game mode is on waits, and shows 5 s after game mode
# ends; with the updater's temporary folder on a 1 MiB tmpfs the install and
# the separately downloaded installer fail with the system's text, start
# nothing, leave no file and the program runs on; with room again the
# downloaded installer starts without arguments from a private folder while
# the program runs on, and a retry on the update page installs.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

probe="$NOLU_BIN_DIR/nolu_key_grab_probe"
[ -x "$probe" ] || fail "no $probe: build the native tests first"
export TMPDIR="$NOLU_E2E_OUT/tmp"
small="$TMPDIR/NoluMoxleInstaller-$(id -u)"
mkdir -p -m 700 "$small"
mounted=
unmount_small() {
  stop_programs
  [ -z "$mounted" ] || umount "$small" 2>/dev/null || true
}
trap unmount_small EXIT
if ! mount -t tmpfs -o "size=1m,mode=0700,uid=$(id -u)" tmpfs "$small" 2>/dev/null; then
  echo "skip: no rights to mount a tmpfs"
  exit 0
fi
mounted=1
source "$(dirname "$0")/update_lib.sh"

# The test installer with 12 MiB of padding: more than the 1 MiB folder holds.
pad=$((12 * 1024 * 1024))
start_companion
expect_key_taken "$probe" F7
# The hotkey is taken at start; the page acts on it once it listens.
wait_pet_listening

# game_mode_is ON: the pet page stored it and its menu sync reached the program
# (the sync follows a shortcut read; two later calls of this page come after both).
game_mode_is() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(js "$main" "JSON.parse(localStorage.getItem('nolumoxle-settings') ?? '{}').gameMode === $1")" = true ] && break
    sleep 0.1
  done
  expect "game mode $1" "$(js "$main" "JSON.parse(localStorage.getItem('nolumoxle-settings') ?? '{}').gameMode === $1")" true
  js "$main" "__NOLU_IPC__.invoke('get_app_shortcuts').then(() => __NOLU_IPC__.invoke('get_app_shortcuts')).then(() => true)" >/dev/null
}

# ---- game mode holds the notice back; it shows 5 s after game mode ends ----
xdotool key F7
game_mode_is true
publish "$installer" "$pad"
detail="{currentVersion: '1.0.4', newVersion: '1.0.5', notes: 'Better pets', installerUrl: '$package_url', requiresManualDownload: false}"
expect "the notice is held back" "$(js "$main" "__NOLU_IPC__.invoke('open_update_window', {detail: $detail})")" false
# Longer than the 5 s after game mode, to show that game mode itself holds it.
! wait_for_window "强制更新" 8 >/dev/null || fail "强制更新 showed during game mode"
expect "not locked" "$(js "$main" "__NOLU_IPC__.invoke('is_force_update_locked')")" false
echo "ok: no notice during game mode"
xdotool key F7
off_ms=$(($(date +%s%N) / 1000000))
game_mode_is false
wait_for_window "强制更新" 30 >/dev/null || fail "no 强制更新 window after game mode ended"
shown_after=$(($(date +%s%N) / 1000000 - off_ms))
[ "$shown_after" -ge 4500 ] || fail "the notice showed ${shown_after} ms after game mode ended, before 5 s"
echo "ok: the notice showed ${shown_after} ms after game mode ended"
expect "locked" "$(js "$main" "__NOLU_IPC__.invoke('is_force_update_locked')")" true
expect "the page shows 1.0.5" "$(js '#/update' "document.querySelector('.app-update__title')?.innerText.includes('1.0.5')")" true
screenshot "$NOLU_E2E_OUT/forced-update-after-game-mode.png"

# ---- a full temporary folder: the install fails, nothing starts, the program runs on ----
phase() { js '#/update' "document.querySelector('.app-update__panel')?.dataset.phase"; }
wait_phase() { # wait_phase PHASE
  local i
  for ((i = 0; i < 300; i++)); do [ "$(phase)" = "\"$1\"" ] && return 0; sleep 0.2; done
  fail "the update page did not reach $1: $(phase)"
}
js '#/update' "document.querySelector('.app-update__primary').click(); true" >/dev/null
wait_phase failed
status_text=$(js '#/update' "document.querySelector('.app-update__status').innerText")
case "$status_text" in *"No space left on device"*) echo "ok: the page failed with $status_text" ;;
  *) fail "the page's failure: $status_text" ;; esac
screenshot "$NOLU_E2E_OUT/forced-update-full-disk.png"
kill -0 "$last_pid" || fail "the program ended after the full disk"
[ ! -s "$NOLU_TEST_INSTALLER_LOG" ] || fail "an installer was started from a full disk"
[ -z "$(find "$small" -type f)" ] || fail "files are left in the full folder: $(find "$small" -type f)"
echo "ok: nothing started and no partial package left"

# download_installer URL: the separately downloaded installer, its percents in window.percents.
download_installer() {
  js "$main" "window.percents = []; window.outcome = 'pending';
    window.listening ??= __NOLU_IPC__.listen('plim-installer-download-progress', (e) => percents.push(e.payload));
    listening.then(() => __NOLU_IPC__.invoke('download_and_open_installer', {url: '$1'}))
      .then((path) => { outcome = 'path:' + path }, (e) => { outcome = 'error:' + e }); true" >/dev/null
  wait_outcome
}
out=$(download_installer "$package_url")
case "$out" in '"error:写入安装包失败: No space left on device"') echo "ok: the installer download failed: $out" ;;
  *) fail "the installer download into a full folder: $out" ;; esac
expect "rising percents below 100" "$(js "$main" "percents.length > 0 && percents.every((p, i) => p < 100 && (i === 0 || p > percents[i - 1]))")" true
kill -0 "$last_pid" || fail "the program ended after the failed installer download"
[ ! -s "$NOLU_TEST_INSTALLER_LOG" ] || fail "an installer was started from a full disk"
left=$(find "$small" -type f -o -name 'installer-download-*')
[ -z "$left" ] || fail "the failed installer download left $left"
echo "ok: nothing started, nothing left"

# ---- room again: the downloaded installer starts on its own; a retry installs ----
umount "$small" || fail "the full folder could not be unmounted"
mounted=
out=$(download_installer "  $package_url ")
path=${out#\"path:}
path=${path%\"}
[ "$path" != "$out" ] || fail "the installer download with room: $out"
case "$path" in "$small"/installer-download-??????/1.0.5.exe) echo "ok: written to $path" ;;
  *) fail "the installer was written to $path" ;; esac
expect "percents end with 100 twice" "$(js "$main" "percents.slice(-2).join(' ')")" '"100 100"'
for ((i = 0; i < 100; i++)); do [ -s "$NOLU_TEST_INSTALLER_LOG" ] && break; sleep 0.1; done
expect "started as written" "$(installer_line 1 'v.program')" "\"$path\""
expect "without arguments, private folder and file" "$(installer_line 1 '[v.args, v.folderMode, v.fileMode]')" '[[],"700","700"]'
for ((i = 0; i < 150; i++)); do [ "$(wc -l <"$NOLU_TEST_INSTALLER_LOG")" -ge 2 ] && break; sleep 0.1; done
expect "the program runs on beside it" "$(sed -n 2p "$NOLU_TEST_INSTALLER_LOG")" '{"starterRunningAfter5s":true}'

wait_phase failed
js '#/update' "document.querySelector('.app-update__primary').click(); true" >/dev/null
wait_exit "$last_pid" 90
[ "$status" = 0 ] || fail "the program ended with $status after the retried install"
for ((i = 0; i < 100; i++)); do [ "$(wc -l <"$NOLU_TEST_INSTALLER_LOG")" -ge 3 ] && break; sleep 0.1; done
expect "the retry started the update's installer" "$(installer_line 3 'v.args.slice(0, 3)')" '["/P","/R","/UPDATE"]'
