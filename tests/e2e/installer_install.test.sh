# A real install with the installer program on the test desktop: the page
# installs into a folder with a blank in its path (both programs, the tools,
# desktop entries, store values, the language file, no temporary file left),
# then "Start" runs the installed companion and the installer ends with 0.
# A second installer started meanwhile is refused with its page's
# INSTALL_ALREADY_RUNNING text while the first one completes.
source "$(dirname "$0")/lib.sh"

export TMPDIR="$NOLU_E2E_OUT/tmp"
mkdir -p "$TMPDIR"
temp_folder="$TMPDIR/NoluMoxleInstaller-$(id -u)"
debug_log="$temp_folder/installer-shell-debug.log"
export XDG_DATA_HOME="$HOME/data dir"
folder="$XDG_DATA_HOME/NoluMoxleGlobal"
port=$(free_port)
export NOLU_REMOTE_DEBUGGING_PORT=$port
start_standin >/dev/null
source "$e2e_dir/installer_lib.sh"

# An older program runs from the folder, stopped: the first install's close
# request waits on it, which holds that install open for the second installer.
mkdir -p "$folder"
cp /bin/sleep "$folder/NoluMoxle.exe"
"$folder/NoluMoxle.exe" 600 >/dev/null 2>&1 &
older=$!
for ((i = 0; i < 100; i++)); do [ "$(readlink "/proc/$older/exe")" = "$folder/NoluMoxle.exe" ] && break; sleep 0.05; done
kill -STOP "$older"
[ "$(readlink "/proc/$older/exe")" = "$folder/NoluMoxle.exe" ] || fail "the older program does not run"
trap 'kill "$older" 2>/dev/null || true; kill -CONT "$older" 2>/dev/null || true; stop_programs' EXIT
to_existing='t.action("agree"); await t.until(() => t.q("[data-action=agree]").checked); t.action("install")
  return await t.until(() => t.dialog() === "existing-directory")'

second_port=$(free_port)
second() { local port=$second_port; "$@"; } # second COMMAND...: the command on the second installer's page
NOLU_REMOTE_DEBUGGING_PORT=$second_port LANGUAGE=en second start_installer
second_pid=$installer_pid
second step "the second installer asks about the folder" "$to_existing"
LANGUAGE=en start_installer
step "the first installer asks about the folder" "$to_existing"
started=$(date +%s.%N)
click continue-install
for ((i = 0; i < 300; i++)); do [ "$(log_count 'install target=')" -ge 1 ] && break; sleep 0.1; done
[ "$(log_count 'install target=')" -ge 1 ] || fail "the first install did not start: $(cat "$debug_log")"
second step "the second install is refused" 't.action("continue-install"); return await t.until(() => t.page() === "failed")'
expect "the second installer's text" "$(second js 't.q(".installer-failure").innerText')" \
  '"Installation failed: An installation is already in progress. Please wait for it to finish."'
second shot second-refused
kill -CONT "$older"
older_status=0
wait "$older" 2>/dev/null || older_status=$?
expect "the older program ended by the first install's close request" "$older_status" 143
until_install_ends "install"
expect "install" "$(js 't.page()')" '"success"'
echo "ok: installed in $(echo "$(date +%s.%N) - $started" | bc) s, past a stopped older program"
shot success-en
second step "close the second installer" 't.action("close"); return await t.until(() => t.dialog() === "exit-confirm")'
second click confirm
for ((i = 0; i < 100; i++)); do kill -0 "$second_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second_pid" 2>/dev/null && fail "the second installer still runs"
echo "ok: the second installer closed"

for file in NoluMoxle.exe uninstall.exe reg schtasks; do
  [ -x "$folder/$file" ] || fail "$file is not installed: $(ls -la "$folder")"
done
cmp -s "$NOLU_BIN_DIR/NoluMoxle" "$folder/NoluMoxle.exe" || fail "the installed program is not the built one"
cmp -s "$NOLU_BIN_DIR/NoluMoxleUninstaller" "$folder/uninstall.exe" || fail "the installed uninstaller is not the built one"
echo "ok: programs and tools in place"
grep -qF "Exec=\"$folder/NoluMoxle.exe\"" "$HOME/Desktop/Nolu Moxle.desktop" || fail "no desktop entry"
grep -qF "Exec=\"$folder/NoluMoxle.exe\"" "$XDG_DATA_HOME/applications/NoluMoxleGlobal/Nolu Moxle.desktop" ||
  fail "no menu entry"
echo "ok: desktop entries"
store="$HOME/.config/nolu-registry/HKEY_CURRENT_USER.json"
grep -qF "\"$folder\\\"\"" "$store" 2>/dev/null || grep -qF "$folder" "$store" || fail "no store values: $(cat "$store")"
grep -q 'MainBinaryName' "$store" || fail "no uninstall entry: $(cat "$store")"
echo "ok: store values"
[ "$(cat "$HOME/.config/com.fendral.nolumoxle.global/ui-locale.txt")" = en ] || fail "no ui-locale.txt"
echo "ok: ui-locale.txt"
leftovers=$(find "$folder" "$temp_folder" -name '.nolu-install-*' -o -name 'NoluMoxleSetup.exe' -o -name 'nsis-progress-*')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
echo "ok: no temporary file left"
grep -q 'embedded NSIS exited successfully; installed executable hash verified' "$debug_log" ||
  fail "no verification line: $(cat "$debug_log")"

click_to_end launch
ends_with_code 0
companion=
for ((i = 0; i < 100; i++)); do
  for pid in $(pgrep -u "$(id -u)" -f NoluMoxle.exe || true); do
    [ "$(readlink "/proc/$pid/exe")" = "$folder/NoluMoxle.exe" ] && companion=$pid && break 2
  done
  sleep 0.1
done
[ -n "$companion" ] || fail "the installed companion does not run"
tr '\0' ' ' <"/proc/$companion/cmdline" | grep -q -- '--installer-locale=en' || fail "no --installer-locale=en"
echo "ok: the installed companion runs ($companion) with --installer-locale=en"
sleep 2
shot companion
kill -TERM "$companion"
for ((i = 0; i < 100; i++)); do kill -0 "$companion" 2>/dev/null || break; sleep 0.1; done
