# Boot diagnostics and launch at login in the real program, on two monitors:
# the boot record describes this machine; switching the elevated autostart on
# removes the old Run values and writes an autostart entry whose command,
# run with the program stopped, starts it; switching it off removes it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

# Two monitors side by side on the one screen (RandR 1.5 monitors).
xrandr --setmonitor nolu-left 960/254x1080/286+0+0 screen >/dev/null
xrandr --setmonitor nolu-right 960/254x1080/286+960+0 none >/dev/null

# Run values of older versions, and one of another program that must stay.
registry="$HOME/.config/nolu-registry/HKEY_CURRENT_USER.json"
mkdir -p "$(dirname "$registry")"
cat >"$registry" <<'EOF'
{"format": "nolu-registry-1", "keys": [{"path": "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "values": [
  {"name": "NoluMoxle", "type": "REG_SZ", "data": "old"},
  {"name": "Nolu Moxle Global", "type": "REG_SZ", "data": "old"},
  {"name": "Other", "type": "REG_SZ", "data": "kept"}]}]}
EOF

start_companion
screenshot "$NOLU_E2E_OUT/two-monitors.png"

# ---- the boot record ----
record=$(js "$main" '__NOLU_IPC__.invoke("get_boot_diagnostics")')
field() { jq -c "$1" <<<"$record"; }
expect "os" "$(field .system.os)" '"Linux"'
expect "version" "$(field .system.version)" "\"$(uname -r | grep -oE '^[0-9]+(\.[0-9]+){0,2}')\""
expect "logical cores" "$(field .cpu.logical_cores)" "$(getconf _NPROCESSORS_ONLN)"
expect "total memory" "$(field .memory.total_mib)" "$(($(awk '$1 == "MemTotal:" { print $2 }' /proc/meminfo) >> 10))"
expect "architecture" "$(field .system.system_arch)" '"x64"'
expect "web engine" "$(field '.runtime.webview_version | test("^[0-9]+\\.")')" true
expect "cpu keys in byte order" "$(field '.cpu | keys_unsorted')" '["logical_cores","model","physical_cores"]'
expect "top keys in byte order" "$(field 'keys_unsorted')" '["cpu","display_names","gpus","memory","runtime","system"]'
# Xvfb's outputs carry no EDID: no monitor has a name, which is an empty list, not null.
expect "display names" "$(field .display_names)" '[]'
monitors=$(js "$main" '__NOLU_IPC__.invoke("plugin:window|available_monitors").then((l) => l.map((m) => m.name))')
expect "monitors" "$(jq -c 'sort' <<<"$monitors")" '["nolu-left","nolu-right"]'

# ---- the boot block the pet page writes into the program log ----
for _ in $(seq 1 60); do
  program_log | grep -q '\[AUTH\] event=boot' && break
  sleep 0.5
done
log=$(program_log)
grep -q '\[AUTH\] event=boot' <<<"$log" || fail "no boot block in the program log: $log"
grep -E '\[SYSTEM\] event=boot .*os="Linux"' <<<"$log" >/dev/null || fail "no SYSTEM boot line for Linux: $log"
grep -q '\[DISPLAY\] event=boot count=2 ' <<<"$log" || fail "no DISPLAY summary of two monitors: $log"
expect "a DISPLAY line per monitor" "$(grep -c '\[DISPLAY\] event=boot index=' <<<"$log")" 2
echo "ok: the boot block is in the program log"

# ---- launch at login ----
autostart="$HOME/.config/autostart"
expect "off at first" "$(js "$main" '__NOLU_IPC__.invoke("is_elevated_autostart_enabled")')" false
expect "switch on" "$(js "$main" '__NOLU_IPC__.invoke("set_elevated_autostart", {enabled: true})')" null
expect "switch on again" "$(js "$main" '__NOLU_IPC__.invoke("set_elevated_autostart", {enabled: true})')" null
mapfile -t entries < <(find "$autostart" -name '*.desktop')
expect "one entry" "${#entries[@]}" 1
entry=${entries[0]}
grep -qx 'X-GNOME-Autostart-Delay=5' "$entry" || fail "no logon delay in $(cat "$entry")"
expect "on" "$(js "$main" '__NOLU_IPC__.invoke("is_elevated_autostart_enabled")')" true
expect "old Run values gone" "$(jq -c '.keys[0].values | map(.name)' "$registry")" '["Other"]'
# The folder is the user's: the programs of tests beside this one write theirs there too.
[ ! -e "${TMPDIR:-/tmp}/nolumoxle-$(id -u)/nolumoxle-elevated-autostart-$last_pid.xml" ] || fail "a task file was left behind"

# The next session's start: the entry's command with the program stopped.
stop_programs
program_pids=()
exec_line=$(sed -n 's/^Exec=//p' "$entry")
eval "set -- $exec_line"
expect "command" "$1" "$(readlink -f "$NOLU_BIN_DIR/NoluMoxle")"
"$@" >"$NOLU_E2E_OUT/autostarted.log" 2>&1 &
program_pids+=($!)
wait_for_window "Nolu Moxle" 30 >/dev/null || fail "the entry's command did not start the program"
wait_for_ipc "$main"
echo "ok: the entry's command starts the program"

expect "switch off" "$(js "$main" '__NOLU_IPC__.invoke("set_elevated_autostart", {enabled: false})')" null
[ ! -e "$entry" ] || fail "the entry is still there"
expect "off" "$(js "$main" '__NOLU_IPC__.invoke("is_elevated_autostart_enabled")')" false
expect "switch off without a task" "$(js "$main" '__NOLU_IPC__.invoke("set_elevated_autostart", {enabled: false})')" null
