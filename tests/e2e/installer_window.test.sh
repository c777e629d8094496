# The installer program on the test desktop: its one window (size, depth,
# frame, centring), the window buttons, dragging, the custom options, the
# language from the system and a chosen one across a restart, a start for an
# over-the-air update, and none of the companion's own commands. Screenshots
# of what it shows go to $NOLU_E2E_OUT.
source "$(dirname "$0")/lib.sh"

# The shells' temporary folder (and so their debug log) is private to this test.
export TMPDIR="$NOLU_E2E_OUT/tmp"
mkdir -p "$TMPDIR"
debug_log="$TMPDIR/NoluMoxleInstaller-$(id -u)/installer-shell-debug.log"
port=$(free_port)
export NOLU_REMOTE_DEBUGGING_PORT=$port
start_standin >/dev/null

source "$e2e_dir/installer_lib.sh"

# ---- first start: the user's languages from the registry store (Japanese) ----
# The store lists Japanese first; the desktop itself speaks German, which the
# registry's list overrides.
store="${XDG_CONFIG_HOME:-$HOME/.config}/nolu-registry"
mkdir -p "$store"
cat >"$store/HKEY_CURRENT_USER.json" <<'STORE'
{"format": "nolu-registry-1", "keys": [{"path": "Control Panel\\International\\User Profile",
  "values": [{"name": "Languages", "type": "REG_MULTI_SZ", "data": ["ja-JP", "de-DE"]}]}]}
STORE
LANGUAGE=de start_installer
geometry
expect "window size" "${WIDTH}x${HEIGHT}" 720x456
expect "window depth" "$(xwininfo -id "$window" | sed -n 's/^ *Depth: *//p')" 32
xprop -id "$window" _MOTIF_WM_HINTS | grep -q '0x2, 0x1, 0x0' || fail "the installer window asks for a frame"
screen=$(xdotool getdisplaygeometry)
# Centred on the screen or on its work area (the test desktop's taskbar takes 32 px at the bottom).
[ $((${screen% *} - WIDTH - 2 * X)) -ge -2 ] && [ $((${screen% *} - WIDTH - 2 * X)) -le 2 ] ||
  fail "not centred across: x=$X on a ${screen% *} px screen"
off=$((${screen#* } - HEIGHT - 2 * Y))
[ "$off" -ge -2 ] && [ "$off" -le 34 ] || fail "not centred down: y=$Y on a ${screen#* } px screen"
echo "ok: centred at $X,$Y"

wait_js 'document.querySelector("[data-action=install]").textContent.trim()' '"インストール"'
grep -q 'system preferred languages=\["ja-JP", "de-DE"\]$' "$debug_log" ||
  fail "not the store's language list in the log: $(cat "$debug_log")"
grep -q '^SystemTime { intervals: [0-9]* } installer shell ota_update=false restart_requested=false app_argument_count=0$' \
  "$debug_log" || fail "no start-up line: $(cat "$debug_log")"
echo "ok: Japanese from the registry store, $(grep -o 'system preferred languages=.*' "$debug_log")"
shot install-jp

lacks_companion_commands js

# The dialogs and the custom options, in Japanese, Thai and English. The
# default folder is a link to "/", so the folder check refuses the install
# with a notice and nothing is installed.
mkdir -p "$HOME/.local/share"
ln -s / "$HOME/.local/share/NoluMoxleGlobal"
for locale in jp th en; do
  [ "$locale" = jp ] || choose_language "$locale"
  step "agreement ($locale)" 't.action("install"); return await t.until(() => t.dialog() === "agreement")'
  shot "agreement-$locale"
  step "exit confirmation ($locale)" 't.action("later"); await t.until(() => !t.dialog()); t.action("close")
    return await t.until(() => t.dialog() === "exit-confirm")'
  shot "exit-confirm-$locale"
  step "custom options ($locale)" 't.action("cancel"); await t.until(() => !t.dialog()); t.action("custom")
    return await t.until(() => window.innerHeight === 576)'
  shot "custom-options-$locale"
  step "notice ($locale)" 't.action("custom"); await t.until(() => window.innerHeight === 456); t.action("agree")
    await t.until(() => t.q("[data-action=agree]").checked); t.action("install")
    return await t.until(() => t.dialog() === "notice")'
  shot "notice-$locale"
  step "back to the install page ($locale)" 't.action("cancel"); t.action("agree")
    return await t.until(() => !t.dialog() && !t.q("[data-action=agree]").checked)'
done
rm "$HOME/.local/share/NoluMoxleGlobal"
geometry
expect "window size after the custom options" "${WIDTH}x${HEIGHT}" 720x456

# Minimise, then bring it back.
click minimize
for ((i = 0; i < 50; i++)); do xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN && break; sleep 0.1; done
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || fail "the minimise button did not minimise"
echo "ok: minimised"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap "$window"
sleep 0.5

# Dragging the title area moves the window.
geometry
x0=$X y0=$Y
xdotool mousemove $((X + 360)) $((Y + 30)) mousedown 1
sleep 0.3
xdotool mousemove $((X + 420)) $((Y + 70))
sleep 0.3
xdotool mousemove $((X + 460)) $((Y + 90)) mouseup 1
sleep 0.5
geometry
[ "$X" -ne "$x0" ] || [ "$Y" -ne "$y0" ] || fail "dragging the title area did not move the window"
echo "ok: dragged from $x0,$y0 to $X,$Y"

# A chosen German is saved; closing asks first and ends the program with 0.
choose_language de
wait_js 'document.querySelector("[data-action=install]").textContent.trim()' '"Installieren"'
lookups=$(log_count 'system preferred languages=')
step "exit confirmation" 't.action("close"); return await t.until(() => t.dialog() === "exit-confirm")'
click_to_end confirm
ends_with_code 0
[ "$(log_count 'window close requested')" -ge 1 ] || fail "no close request in the log"
[ "$(log_count 'application exit requested')" -ge 1 ] || fail "no exit request in the log"
echo "ok: closed after confirming"

# ---- second start: the chosen German survives, the system is not asked ------
LANGUAGE=ja start_installer
wait_js 'document.querySelector("[data-action=install]").textContent.trim()' '"Installieren"'
sleep 1
expect "language lookups after the restart" "$(log_count 'system preferred languages=')" "$lookups"
shot install-de
js 'localStorage.setItem("installer-ui-locale", "th"), true' >/dev/null
step "exit confirmation" 't.action("close"); return await t.until(() => t.dialog() === "exit-confirm")'
click_to_end confirm
ends_with_code 0

# ---- third start: handed over by the companion's self-update ----------------
start_installer /P /R /UPDATE "/OTAEXE=$HOME/NoluMoxleGlobal/NoluMoxle" /ARGS a "b c"
grep -q 'installer shell ota_update=true restart_requested=true app_argument_count=2$' "$debug_log" ||
  fail "no over-the-air start-up line: $(cat "$debug_log")"
echo "ok: over-the-air start-up line"
# The run starts at mount without a dialog; the folder named by /OTAEXE= holds no program, so it ends as failed.
step "failed page" 'return await t.until(() => t.page() === "failed")'
step "no dialog and no install page" 'return t.dialog() === null && t.q("[data-action=agree]") === null' 
shot failed-th
step "exit confirmation" 't.action("close"); return await t.until(() => t.dialog() === "exit-confirm")'
shot exit-confirm-failed-th
click_to_end confirm
ends_with_code 0
