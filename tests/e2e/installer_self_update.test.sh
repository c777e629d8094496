# The self-update on the whole program. The stand-in publishes the next
# release (next-release/: the same objects with the version raised) with its
# real installer as the package; an installed companion of this build, run
# from a folder with a blank in its name, finds it, downloads it and hands
# over with the update's command line, then quits. The installer page installs
# by itself, the new companion is verified and started from the same folder
# with one --installer-locale=, the installer ends, and the new companion
# reports the new version and still has the user's counts.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

keys=$(dirname "$NOLU_BIN_DIR")/test-keys
next=$(dirname "$NOLU_BIN_DIR")/next-release
[ -f "$keys/server.pem" ] || fail "no test keys in $keys: build with NOLU_UPDATER_TEST_KEYS on"
[ -x "$next/NoluMoxleSetupNext" ] || fail "no next release in $next: build with NOLU_NEXT_RELEASE on"
version=$(cat "$next/VERSION")
current=$(node -p 'require(process.argv[1]).version' "$e2e_dir/../../config/NoluMoxle/app.json")
export NOLU_TEST_KEYS_DIR=$keys
export TMPDIR="$NOLU_E2E_OUT/tmp"
mkdir -p "$TMPDIR"
temp_folder="$TMPDIR/NoluMoxleInstaller-$(id -u)"
prefix="$HOME/Nolu Apps/NoluMoxleGlobal"
installed="$prefix/NoluMoxle.exe"

"$NOLU_BIN_DIR/NoluMoxlePackage" /S "/D=$prefix" || fail "the package did not install (exit $?)"
cmp -s "$NOLU_BIN_DIR/NoluMoxle" "$installed" || fail "the installed program is not this build's"
echo "ok: this build installed in $prefix"

start_standin
curl -sf -X POST -H 'Content-Type: application/json' \
  -d "$(node -p 'JSON.stringify({version: process.argv[1], notes: "Better pets", packageFile: process.argv[2]})' \
    "$version" "$next/NoluMoxleSetupNext")" "$standin/__standin/update-release" >/dev/null ||
  fail "the stand-in refused the release"
echo "ok: $version published ($(stat -c %s "$next/NoluMoxleSetupNext") bytes of installer)"

# installed_companions: the pids of programs whose image is the installed file now.
installed_companions() {
  local pid
  for pid in $(pgrep -u "$(id -u)" -f NoluMoxle.exe || true); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$installed" ] && echo "$pid"
  done
  return 0
}

# ---- the installed companion finds the release and hands over ----
LANGUAGE=en NOLU_BIN_DIR="$prefix" start_program NoluMoxle.exe
old=$last_pid
wait_for_ipc "$main"
expect "the installed version" "$(js "$main" "__NOLU_IPC__.invoke('plugin:app|version')")" "\"$current\""
expect "a key count saved" \
  "$(js "$main" "__NOLU_IPC__.invoke('save_key_press_count', {count: 4242, environment: 'prod'})")" null
wait_for_window "强制更新" 60 >/dev/null || fail "no 强制更新 window within 60 s of the start"
expect "the notice offers $version" \
  "$(js '#/update' "document.querySelector('.app-update__title')?.innerText.includes('$version')")" true
screenshot "$NOLU_E2E_OUT/self-update-notice.png"
js '#/update' "document.querySelector('.app-update__primary').click(); true" >/dev/null
wait_exit "$old" 120
[ "$status" = 0 ] || fail "the old companion ended with $status"
echo "ok: the old companion handed over and ended with 0"

# ---- the installer installs by itself, then starts the new companion ----
setup=
for ((i = 0; i < 300; i++)); do
  setup=$(own_pids -f -- "-$version-installer.exe /P /R /UPDATE /OTAEXE=$installed" | head -n 1)
  [ -n "$setup" ] && break
  sleep 0.1
done
[ -n "$setup" ] || fail "no installer runs with the update's command line"
echo "ok: the installer runs with: $(tr '\0' ' ' <"/proc/$setup/cmdline")"

# installer_view WINDOW: what the 720x456 installer window shows now, from its
# pixels: "install" while the golden Install button is there, "progress" once
# the progress bar's track is drawn in its place below, else "other".
installer_view() {
  local capture=$NOLU_E2E_OUT/installer-view.png means
  import -window "$1" "$capture" 2>/dev/null || { echo other; return; }
  # mean red and blue inside the button; mean brightness of the track and of the dark just above it
  means=$(convert "$capture" \( +clone -crop 160x28+280+325 +repage -format '%[fx:mean.r] %[fx:mean.b] ' -write info: +delete \) \
    \( +clone -crop 40x6+110+392 +repage -format '%[fx:mean] ' -write info: +delete \) \
    -crop 40x6+110+378 +repage -format '%[fx:mean]' info: 2>/dev/null) || { echo other; return; }
  awk -v m="$means" 'BEGIN { split(m, v, " ")
    if (v[1] - v[2] > 0.25) print "install"; else if (v[3] - v[4] > 0.05) print "progress"; else print "other" }'
}

# The installing view is painted while the package is still being written
# (seconds for its size): the writing runs off the window's thread, which
# meanwhile paints as usual. The worker's first log line follows the writing.
installer_log="$temp_folder/installer-shell-debug.log"
window=
for ((i = 0; i < 600; i++)); do
  window=$(xdotool search --onlyvisible --pid "$setup" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no installer window within 60 s"
appeared=$EPOCHREALTIME
views=
for ((i = 0; i < 600; i++)); do
  written=no
  grep -q 'install target=' "$installer_log" 2>/dev/null && written=yes
  view=$(installer_view "$window")
  views+=" $view"
  [ "$view" = progress ] && break
done
waited=$(awk -v a="$appeared" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
[ "$view" = progress ] || fail "no installing view ${waited} s after the installer window appeared (seen:$views)"
screenshot "$NOLU_E2E_OUT/self-update-installer-view.png"
[ "$written" = no ] ||
  fail "the installing view was painted only after the package was written, ${waited} s after the window appeared (seen:$views)"
echo "ok: the installing view while the package is written, ${waited} s after the installer window appeared (seen:$views)"

shots=0
companion=
for ((i = 0; i < 600; i++)); do
  companion=$(installed_companions | head -n 1)
  [ -n "$companion" ] && break
  if [ $((i % 10)) = 0 ] && [ "$shots" -lt 4 ] && kill -0 "$setup" 2>/dev/null; then
    screenshot "$NOLU_E2E_OUT/self-update-installer-$shots.png" && shots=$((shots + 1))
  fi
  sleep 0.1
done
[ -n "$companion" ] || fail "the new companion does not run: $(cat "$temp_folder/installer-shell-debug.log")"
cmp -s "$next/NoluMoxleNext" "$installed" || fail "the installed program is not the next release"
echo "ok: the next release runs from the folder ($companion)"
log="$temp_folder/installer-shell-debug.log"
grep -q 'install target=.* ota_update=true' "$log" || fail "no update run in the log: $(cat "$log")"
grep -q 'embedded NSIS exited successfully; installed executable hash verified' "$log" || fail "no verification: $(cat "$log")"
grep -F "launching installed app=$installed locale=" "$log" | grep -q 'ota_restart_requested=true$' ||
  fail "no launch line: $(cat "$log")"
expect "one --installer-locale=" "$(tr '\0' '\n' <"/proc/$companion/cmdline" | grep -c -- '--installer-locale=')" 1
for ((i = 0; i < 300; i++)); do kill -0 "$setup" 2>/dev/null || break; sleep 0.1; done
kill -0 "$setup" 2>/dev/null && fail "the installer still runs after starting the new companion"
echo "ok: the installer ended"
[ -z "$(find "$prefix" "$temp_folder" -name '.nolu-install-*' -o -name 'NoluMoxleSetup.exe' -o -name 'nsis-progress-*')" ] ||
  fail "temporary files left"

# ---- the new companion: its version and the user's data ----
grep -qF "Nolu Moxle $version starting pid=$companion" <<<"$(program_log)" || fail "no start of $version in the log"
expect "the started companion's process name" "$(cat "/proc/$companion/comm")" "NoluMoxle.exe"
echo "ok: the started companion is $version"
# The started companion shares the old one's remote-debugging port, which the
# installer may still hold while it starts: a new start from the folder opens it.
kill -TERM "$companion"
for ((i = 0; i < 100; i++)); do kill -0 "$companion" 2>/dev/null || break; sleep 0.1; done
NOLU_BIN_DIR="$prefix" start_program NoluMoxle.exe
wait_for_ipc "$main"
expect "the new version" "$(js "$main" "__NOLU_IPC__.invoke('plugin:app|version')")" "\"$version\""
expect "the key count kept" "$(js "$main" "__NOLU_IPC__.invoke('load_key_press_count', {environment: 'prod'})")" 4242
sleep 1
screenshot "$NOLU_E2E_OUT/self-update-new-companion.png"
