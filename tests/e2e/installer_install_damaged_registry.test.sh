# An install over a damaged registry file: the page reaches its success page,
# the damaged file lies beside the new one under a name that says so, byte for
# byte, the new one holds the install's values, and the installer's debug log
# names both files.
source "$(dirname "$0")/lib.sh"

port=$(free_port)
export NOLU_REMOTE_DEBUGGING_PORT=$port
start_standin >/dev/null
source "$e2e_dir/installer_lib.sh"
use_temp_folder "$NOLU_E2E_OUT/tmp"
export XDG_DATA_HOME="$HOME/data"
folder="$XDG_DATA_HOME/NoluMoxleGlobal"

# A hive cut short in the middle of a write by an older program, say.
registry="$HOME/.config/nolu-registry"
store="$registry/HKEY_CURRENT_USER.json"
mkdir -p "$registry"
printf '{"format": "nolu-registry-1", "keys": [{"path": "Software\\\\fendral\\\\Nolu' >"$store"
cp "$store" "$NOLU_E2E_OUT/damaged-copy"

LANGUAGE=en start_installer
step "install" 't.action("agree"); await t.until(() => t.q("[data-action=agree]").checked); return t.action("install")'
until_install_ends "install"
now=$(js 't.page()')
[ "$now" = '"success"' ] || fail "install: $now: $(js 't.q(".installer-failure")?.innerText')"
shot damaged-registry
echo "ok: installed over a damaged registry file"

mapfile -t kept < <(find "$registry" -maxdepth 1 -name 'HKEY_CURRENT_USER.json.damaged-*')
expect "damaged files set aside" "${#kept[@]}" 1
cmp -s "$NOLU_E2E_OUT/damaged-copy" "${kept[0]}" || fail "the damaged file was not kept whole: $(cat "${kept[0]}")"
echo "ok: the damaged file is beside the new one: $(ls "$registry" | tr '\n' ' ')"
grep -q 'MainBinaryName' "$store" || fail "no uninstall entry: $(cat "$store")"
grep -qF "$folder" "$store" || fail "no folder key: $(cat "$store")"
echo "ok: the new registry file holds the install's values"
grep -qF "the registry file $store is damaged: kept as ${kept[0]}" "$debug_log" ||
  fail "no line naming both files: $(cat "$debug_log")"
echo "ok: the debug log names both files"

click_to_end close
ends_with_code 0
