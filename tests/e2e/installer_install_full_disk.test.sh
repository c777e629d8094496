# Installs that run out of room, on 2 MiB tmpfs mounts (needs mount rights,
# skipped without them): a full temporary folder refuses the start with
# INSTALL_PAYLOAD_EXTRACT_FAILED and leaves no partial package; a full install
# folder makes the package exit 73 (INSTALL_FILE_REPLACE_FAILED) with the old
# program kept and no temporary file; a full registry makes it exit 2 and the
# page say the install failed, and once there is room its retry installs; the
# installer may start again at once.
source "$(dirname "$0")/lib.sh"

mounts=()
# Detached first, at once, though an installer still writes there: a test that fails while an
# install runs (the installer refuses to end then) leaves no mount on the machine.
unmount_all() {
  local point
  for point in "${mounts[@]}"; do umount --lazy "$point" 2>/dev/null || true; done
  stop_programs
}
trap unmount_all EXIT
small_mount() { # small_mount FOLDER: a 2 MiB tmpfs there
  mkdir -p "$1"
  if ! mount -t tmpfs -o size=2m tmpfs "$1" 2>/dev/null; then
    echo "skip: no rights to mount a tmpfs"
    exit 0
  fi
  mounts+=("$1")
}

port=$(free_port)
export NOLU_REMOTE_DEBUGGING_PORT=$port
start_standin >/dev/null
source "$e2e_dir/installer_lib.sh"

# install_fails CODE: agrees, installs and waits for the failed page.
install_fails() {
  step "install" 't.action("agree"); await t.until(() => t.q("[data-action=agree]").checked); return t.action("install")'
  until_install_ends "install fails"
  [ "$(js 't.page() === "failed" || t.dialog() === "notice"')" = true ] || fail "install fails: got $(js 't.page()')"
  grep -q "$1" "$debug_log" || fail "no $1 in the log: $(cat "$debug_log")"
  echo "ok: $1"
}
close_installer() {
  step "exit confirmation" 't.action("cancel"); await t.until(() => !t.dialog()); t.action("close")
    return await t.until(() => t.dialog() === "exit-confirm")'
  click_to_end confirm
  ends_with_code 0
}

# ---- a full temporary folder ----------------------------------------------
export TMPDIR="$NOLU_E2E_OUT/small tmp"
small_mount "$TMPDIR"
temp_folder="$TMPDIR/NoluMoxleInstaller-$(id -u)"
debug_log="$temp_folder/installer-shell-debug.log"
LANGUAGE=en start_installer
install_fails "INSTALL_PAYLOAD_EXTRACT_FAILED: "
shot full-temp
[ ! -e "$temp_folder/NoluMoxleSetup.exe" ] || fail "a partial package is left"
echo "ok: no partial package"
close_installer

# ---- a full install folder with an older program in it -------------------
export TMPDIR="$NOLU_E2E_OUT/tmp"
mkdir -p "$TMPDIR"
temp_folder="$TMPDIR/NoluMoxleInstaller-$(id -u)"
debug_log="$temp_folder/installer-shell-debug.log"
export XDG_DATA_HOME="$HOME/small data"
folder="$XDG_DATA_HOME/NoluMoxleGlobal"
small_mount "$XDG_DATA_HOME"
mkdir -p "$folder"
echo "older program" >"$folder/NoluMoxle.exe"
echo "user notes" >"$folder/notes.txt"
rm -f "$folder/uninstall.exe"
LANGUAGE=en start_installer
# The folder holds NoluMoxle.exe, so the page first asks about the existing installation.
step "existing installation" 't.action("agree"); await t.until(() => t.q("[data-action=agree]").checked); t.action("install")
  return await t.until(() => t.dialog() === "existing-directory")'
click continue-install
until_install_ends "install anyway"
expect "install anyway" "$(js 't.page()')" '"failed"'
grep -q 'embedded NSIS exited with Some(73)' "$debug_log" || fail "no exit 73: $(cat "$debug_log")"
echo "ok: the package exits 73"
shot full-folder
[ "$(cat "$folder/NoluMoxle.exe")" = "older program" ] || fail "the old program was not kept"
[ "$(cat "$folder/notes.txt")" = "user notes" ] || fail "the user's file was lost"
[ -z "$(find "$folder" -name '.nolu-install-*')" ] || fail "temporary files left: $(ls -la "$folder")"
[ -z "$(find "$temp_folder" -name 'NoluMoxleSetup.exe' -o -name 'nsis-progress-*')" ] || fail "the package or progress file is left"
echo "ok: old program and user file kept, nothing left behind"
step "exit confirmation" 't.action("close"); return await t.until(() => t.dialog() === "exit-confirm")'
click_to_end confirm
ends_with_code 0

# ---- a full registry ------------------------------------------------------
export XDG_DATA_HOME="$HOME/data"
folder="$XDG_DATA_HOME/NoluMoxleGlobal"
export XDG_CONFIG_HOME="$HOME/config"
registry="$XDG_CONFIG_HOME/nolu-registry"
small_mount "$registry"
head -c 4M /dev/zero >"$registry/filler" 2>/dev/null || true
LANGUAGE=en start_installer
install_fails "INSTALL_PROCESS_FAILED"
grep -q 'embedded NSIS exited with Some(2)' "$debug_log" || fail "no exit 2: $(cat "$debug_log")"
expect "the failed page's text" "$(js 't.q(".installer-failure").innerText')" \
  '"Installation failed: The installer did not complete successfully. Please try again."'
shot full-registry
rm "$registry/filler"
step "retry" 't.action("retry"); return await t.until(() => t.page() !== "failed")'
until_install_ends "retry with room"
expect "retry with room" "$(js 't.page()')" '"success"'
grep -q 'MainBinaryName' "$registry/HKEY_CURRENT_USER.json" || fail "no uninstall entry: $(ls -la "$registry")"
grep -qF "$folder" "$registry/HKEY_CURRENT_USER.json" || fail "no folder key"
echo "ok: the retry installs with the values"
click_to_end close
ends_with_code 0

