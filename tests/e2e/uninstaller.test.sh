# The uninstaller on the test desktop, on an installation the installer's
# package made in a prefix with a blank in its name (the programs, the tools,
# the desktop entries, the store values, and the saved language):
# uninstall.exe shows its page from its temporary copy, has the running
# companion quit (30 keys pressed just before are all saved), removes only
# the installation's entries, the desktop entries, the store values, the
# autostart entry and the scheme registration, and with Erase Data this
# edition's data; /S refuses while the companion runs and removes silently
# once it has quit. Its page keeps its storage in the uninstaller's own data
# folder: the second start is the same device to the collector; the
# companion's own commands are not found there. The timings
# it prints are the figures of tools/measure_uninstaller.sh.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

export TMPDIR="$NOLU_E2E_OUT/tmp"
mkdir -p "$TMPDIR"
shell_folder="$TMPDIR/NoluMoxleInstaller-$(id -u)"
debug_log="$shell_folder/uninstaller-shell-debug.log"
prefix="$HOME/Apps/Nolu Moxle Global"
outside="$HOME/outside"
config=${XDG_CONFIG_HOME:-$HOME/.config}
data=${XDG_DATA_HOME:-$HOME/.local/share}
uport=$(free_port)
start_standin >/dev/null
upage='#/uninstaller'
ujs() { node --experimental-websocket "$e2e_dir/cdp.mjs" "$uport" "$upage" "$1"; }
now_ms() { date +%s%3N; }

store="$config/nolu-registry/HKEY_CURRENT_USER.json"
# The store keys of this edition's installation: its folder, uninstall entry and scheme.
installation_keys() { grep -cE '"path": ".*(NoluMoxleGlobal|nolu-buddy)' "$store" 2>/dev/null || true; }

install_with_package() {
  "$NOLU_BIN_DIR/NoluMoxlePackage" /S "/D=$prefix" || fail "the package did not install (exit $?)"
  [ "$(installation_keys)" -gt 0 ] || fail "the package wrote no store values: $(cat "$store" 2>&1)"
  mkdir -p "$config/com.fendral.nolumoxle.global" "$config/com.fendral.nolumoxle.cn" "$outside"
  printf en >"$config/com.fendral.nolumoxle.global/ui-locale.txt"
  printf zh >"$config/com.fendral.nolumoxle.cn/ui-locale.txt"
  echo "my notes" >"$prefix/notes.txt"
  echo "keep me" >"$outside/keep.txt"
  ln -sfn "$outside" "$prefix/outside-link"
}

start_installed_companion() {
  NOLU_BIN_DIR="$prefix" start_program NoluMoxle.exe
  companion_pid=$last_pid
  wait_for_window "Nolu Moxle" 30 >/dev/null || fail "no visible 'Nolu Moxle' window"
  wait_for_ipc "$main"
  wait_for_ipc '#/about'
  # The pet page settles launch at login as it starts: after that, this test's own changes stay.
  wait_pet_listening
  [ "$(readlink "/proc/$companion_pid/exe")" = "$prefix/NoluMoxle.exe" ] || fail "the companion does not run from the prefix"
}

# wait_ujs EXPRESSION EXPECTED [SECONDS]: polls the uninstaller page until the expression gives EXPECTED.
wait_ujs() {
  local i got= limit=$((${3:-20} * 5))
  for ((i = 0; i < limit; i++)); do
    got=$(ujs "$1" 2>/dev/null) && [ "$got" = "$2" ] && return 0
    sleep 0.2
  done
  fail "$1: got $got, expected $2"
}
uclick() { ujs "(() => { const el = document.querySelector('[data-action=\"$1\"]'); if (!el) return false; setTimeout(() => el.click(), 50); return true })()" >/dev/null; }
# The key-press file is in the config folder this test chose.
key_file() { echo "$config/com.fendral.nolumoxle.global/key_press_count_global-global-prod.dat"; }
# start_uninstaller: starts uninstall.exe from the prefix and waits for its painted page.
start_uninstaller() {
  NOLU_REMOTE_DEBUGGING_PORT=$uport NOLU_BIN_DIR="$prefix" start_program uninstall.exe
  launcher=$last_pid
  wait_ujs 'document.querySelector("[data-page=uninstaller]") !== null && document.fonts.status === "loaded"' true 60
}
uninstaller_pid() { own_pids -f -- "--uninstaller-shell" | head -n 1; }

# ---- the page, the running companion, the removal ---------------------------
install_with_package
start_installed_companion
handler="$data/applications/com.fendral.nolumoxle.global-url-handler.desktop"
for ((i = 0; i < 100; i++)); do [ -f "$handler" ] && break; sleep 0.1; done
[ -f "$handler" ] || fail "the companion registered no scheme handler"
expect "launch at login on" "$(js "$main" '__NOLU_IPC__.invoke("set_elevated_autostart", {enabled: true})')" null
mapfile -t autostart_entries < <(find "$config/autostart" -name '*.desktop')
[ "${#autostart_entries[@]}" -eq 1 ] || fail "launch at login wrote ${#autostart_entries[@]} autostart entries"

wait_count 0
started=$(now_ms)
start_uninstaller
painted=$(now_ms)
echo "figure: uninstall.exe start to first paint of the page: $((painted - started)) ms"
status=0
wait "$launcher" || status=$?
expect "launcher exit code" "$status" 0
copy=$(uninstaller_pid)
[ -n "$copy" ] || fail "no uninstaller copy runs"
expect "the copy's program" "$(readlink "/proc/$copy/exe")" "$shell_folder/uninstaller-shell/NoluMoxleUninstaller.exe"
grep -q "uninstaller shell started for $prefix\$" "$debug_log" || fail "no start line: $(cat "$debug_log")"
# The page's storage is kept in the uninstaller's own folder, apart from the companion's.
wait_ujs 'typeof window.fendraldata?.getDeviceId() === "string"' true
device=$(ujs 'window.fendraldata.getDeviceId()')
[ -d "$data/com.fendral.nolumoxle.uninstaller/webview" ] || fail "the uninstaller keeps no web storage of its own: $(ls "$data")"
lacks_companion_commands ujs
screenshot "$NOLU_E2E_OUT/uninstaller-confirm.png"

uclick uninstall
wait_ujs 'document.querySelector("[data-dialog]")?.dataset.dialog ?? null' '"running-app"'
screenshot "$NOLU_E2E_OUT/uninstaller-running.png"
# 30 keys, then at once Exit: none of them may be lost on the way out.
for ((i = 0; i < 30; i++)); do xdotool key --delay 0 x; done
asked=$(now_ms)
uclick exit-app
for ((i = 0; i < 150; i++)); do kill -0 "$companion_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$companion_pid" 2>/dev/null && fail "the companion still runs 15 s after Exit"
status=0
wait "$companion_pid" || status=$?
expect "companion exit code" "$status" 0
echo "ok: the companion quit $(($(now_ms) - asked)) ms after Exit"
wait_ujs 'document.querySelector("[data-page=uninstaller]")?.dataset.view' '"success"' 30
removed=$(now_ms)
echo "figure: Exit to the success view (the companion's quit and the removal): $((removed - asked)) ms"
screenshot "$NOLU_E2E_OUT/uninstaller-success.png"

left=$(cd "$prefix" && ls -A | sort | tr '\n' ' ')
expect "what the prefix keeps" "$left" "notes.txt outside-link "
[ -L "$prefix/outside-link" ] || fail "the link to the outside folder is gone"
expect "the outside file" "$(cat "$outside/keep.txt")" "keep me"
[ ! -e "$HOME/Desktop/Nolu Moxle.desktop" ] || fail "the desktop entry stays"
[ ! -e "$data/applications/NoluMoxleGlobal" ] || fail "the menu folder stays"
[ ! -e "$handler" ] || fail "the scheme's handler entry stays"
[ ! -e "${autostart_entries[0]}" ] || fail "the autostart entry stays"
! grep -qs 'url-handler.desktop' "$config/mimeapps.list" || fail "the scheme's default stays: $(cat "$config/mimeapps.list")"
expect "the installation's store keys left" "$(installation_keys)" 0
expect "key-press file" "$(stored_count)" 30
expect "this edition's data without Erase Data" "$(cat "$config/com.fendral.nolumoxle.global/ui-locale.txt")" en
grep -q "installation files removed; 2 other entries kept in $prefix\$" "$debug_log" || fail "no kept-entries line"
echo "ok: only the installation's entries and places are gone"

uclick complete
for ((i = 0; i < 100; i++)); do kill -0 "$copy" 2>/dev/null || break; sleep 0.1; done
kill -0 "$copy" 2>/dev/null && fail "the uninstaller still runs after Complete"
echo "ok: Complete closed the uninstaller"

# ---- Erase Data: this edition's data goes, the other edition's stays --------
install_with_package
start_uninstaller
expect "the device of the second start" "$(ujs 'window.fendraldata?.getDeviceId()')" "$device"
uclick erase-data
wait_ujs 'document.querySelector("[data-action=erase-data]").checked' true
uclick uninstall
wait_ujs 'document.querySelector("[data-page=uninstaller]")?.dataset.view' '"success"' 30
[ ! -e "$config/com.fendral.nolumoxle.global" ] || fail "Erase Data kept this edition's settings"
[ ! -e "$data/com.fendral.nolumoxle.global" ] || fail "Erase Data kept this edition's local data"
expect "the other edition's data" "$(cat "$config/com.fendral.nolumoxle.cn/ui-locale.txt")" zh
echo "ok: Erase Data removed this edition's data only"
copy=$(uninstaller_pid)
uclick complete
for ((i = 0; i < 100; i++)); do kill -0 "$copy" 2>/dev/null || break; sleep 0.1; done

# ---- silent: refused while the companion runs, then removed ----------------
rm -rf "$prefix"
install_with_package
start_installed_companion
NOLU_BIN_DIR="$prefix" start_program uninstall.exe /S
for ((i = 0; i < 100; i++)); do grep -q 'silent uninstall failed: APP_RUNNING$' "$debug_log" && break; sleep 0.1; done
grep -q 'silent uninstall failed: APP_RUNNING$' "$debug_log" || fail "no APP_RUNNING line: $(cat "$debug_log")"
[ -e "$prefix/NoluMoxle.exe" ] && [ -e "$prefix/uninstall.exe" ] && [ -e "$HOME/Desktop/Nolu Moxle.desktop" ] ||
  fail "a refused silent removal deleted something"
echo "ok: /S while the companion runs deletes nothing"

kill -TERM "$companion_pid"
wait "$companion_pid" || true
windowed_starts=$(grep -c 'uninstaller shell started for' "$debug_log")
started=$(now_ms)
NOLU_BIN_DIR="$prefix" start_program uninstall.exe /S
for ((i = 0; i < 300; i++)); do [ -e "$prefix/uninstall.exe" ] || break; sleep 0.1; done
[ -e "$prefix/uninstall.exe" ] && fail "the silent removal did not remove the installation"
echo "figure: uninstall.exe /S start to the removal done: $(($(now_ms) - started)) ms"
for ((i = 0; i < 100; i++)); do [ -z "$(uninstaller_pid)" ] && break; sleep 0.1; done
[ -z "$(uninstaller_pid)" ] || fail "the silent copy still runs"
expect "windowed starts" "$(grep -c 'uninstaller shell started for' "$debug_log")" "$windowed_starts"
[ ! -e "$HOME/Desktop/Nolu Moxle.desktop" ] || fail "the silent removal kept the desktop entry"
[ -e "$config/com.fendral.nolumoxle.global/ui-locale.txt" ] || fail "the silent removal erased data"
echo "ok: /S after the companion quit removes the installation without a window"
