# An install whose package is killed while it writes the program: a hang-up
# of the installer meanwhile is refused as SIGTERM is, the old
# program stays in place and still runs, the installer's page fails, and a
# second installer started afterwards completes the install and clears what
# the killed run left in the folder (".nolu-install-*.tmp").
source "$(dirname "$0")/lib.sh"

export TMPDIR="$NOLU_E2E_OUT/tmp"
mkdir -p "$TMPDIR"
temp_folder="$TMPDIR/NoluMoxleInstaller-$(id -u)"
debug_log="$temp_folder/installer-shell-debug.log"
export XDG_DATA_HOME="$HOME/data"
folder="$XDG_DATA_HOME/NoluMoxleGlobal"
port=$(free_port)
export NOLU_REMOTE_DEBUGGING_PORT=$port
start_standin >/dev/null
source "$e2e_dir/installer_lib.sh"
trap stop_programs EXIT

mkdir -p "$folder"
cp /bin/true "$folder/NoluMoxle.exe"
leftovers() { find "$folder" -maxdepth 1 -name '.nolu-install-*'; }
to_install='t.action("agree"); await t.until(() => t.q("[data-action=agree]").checked); t.action("install")
  return await t.until(() => t.dialog() === "existing-directory")'
wait_page() { # wait_page PAGE...: until the installer's page is one of them; prints it
  local i got
  for ((i = 0; i < 600; i++)); do
    got=$(js 't.page()' 2>/dev/null) || got=
    for want in "$@"; do [ "$got" = "\"$want\"" ] && { echo "$want"; return 0; }; done
    sleep 0.2
  done
  fail "the installer's page stayed $got"
}

# package_of PID: the package the installer PID runs, if any.
package_of() {
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    tr '\0' ' ' <"/proc/$child/cmdline" 2>/dev/null | grep -q '/PROGRESSFILE=' && { echo "$child"; return 0; }
  done
  return 1
}

# ---- the package is stopped while it writes the program into its folder, then killed ----
LANGUAGE=en start_installer
step "the installer asks about the folder" "$to_install"
click continue-install
caught=
for ((i = 0; i < 3000; i++)); do
  package=$(package_of "$installer_pid") || { sleep 0.01; continue; }
  if ls -l "/proc/$package/fd" 2>/dev/null | grep -qF "$folder/.nolu-install-"; then
    kill -STOP "$package" && caught=$package
    break
  fi
  kill -0 "$package" 2>/dev/null || break
done
[ -n "$caught" ] || fail "the package was not seen writing into $folder"
[ -n "$(leftovers)" ] || fail "no temporary file while the package writes"
# A hang-up of the installer while it installs is refused, as SIGTERM is: it stays and reports the run.
requests_before=$(grep -c 'application exit requested' "$debug_log" || true)
kill -HUP "$installer_pid"
for ((i = 0; i < 100; i++)); do
  [ "$(grep -c 'application exit requested' "$debug_log" || true)" -gt "$requests_before" ] && break
  kill -0 "$installer_pid" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$installer_pid" 2>/dev/null; then
  hung_up=0
  wait "$installer_pid" || hung_up=$?
  fail "a hang-up ended the installer while it installed (exit $hung_up)"
fi
[ "$(grep -c 'application exit requested' "$debug_log" || true)" -gt "$requests_before" ] ||
  fail "the installer did not take the hang-up as a request to exit"
kill -KILL "$caught"
expect "the page after the killed package" "$(wait_page failed success)" failed
cmp -s /bin/true "$folder/NoluMoxle.exe" || fail "the old program is not in place after the killed run"
"$folder/NoluMoxle.exe" || fail "the old program does not run after the killed run"
echo "ok: the old program is in place and runs; left: $(leftovers | xargs -n1 basename | tr '\n' ' ')"
shot killed
kill -TERM "$installer_pid"
wait "$installer_pid" 2>/dev/null || true

# ---- the next installer completes the install and clears the killed run's files ----
LANGUAGE=en start_installer
step "the installer asks about the folder again" "$to_install"
click continue-install
expect "the second install" "$(wait_page success failed)" success
cmp -s "$NOLU_BIN_DIR/NoluMoxle" "$folder/NoluMoxle.exe" || fail "the installed program is not the built one"
[ -z "$(leftovers)" ] || fail "the killed run's files are left: $(leftovers)"
echo "ok: installed, no temporary file left"
shot completed
