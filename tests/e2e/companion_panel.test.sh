# test-desktop: 2 monitors
# The function panel on the test desktop: opened from the pet's settings
# button and from the dock's tab items, every tab visited with real clicks,
# collapsed to 958 and expanded to 1100, closed and reopened; logged out,
# "create room" hides it and shows the login window, whose browser login ends
# in the role choice and logs in; F8 moves the pet and the
# open panel to the other monitor and the log says the switch completed. The
# settings tab sets the pet's taskbar state and scale; its legal link opens the
# open-source notice; its own buttons switch the screen back and end the program.
# The start's launch-at-login alignment removes the framework's own autostart
# entry of earlier versions and never the elevated autostart's entry.
source "$(dirname "$0")/lib.sh"
export NOLU_TEST_SCALE="LEFT=1,RIGHT=1.25"
source "$(dirname "$0")/companion_lib.sh"
# plugin:test|emit_native plays the dock menu's choice of a panel tab.
export NOLU_TEST_BRIDGE_PROBE=1

geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x "," y " " w "x" h}'
}
width_of_panel() { geometry "$(panel_window)" | sed 's/.* \([0-9]*\)x.*/\1/'; }

autostart_dir="$HOME/.config/autostart"
legacy_entry="$autostart_dir/com.fendral.nolumoxle.global.desktop"
write_legacy_entry() {
  mkdir -p "$autostart_dir"
  printf '[Desktop Entry]\nType=Application\nName=Nolu Moxle\nExec=/bin/true\n' >"$legacy_entry"
}
write_legacy_entry

# The desktop's browser: records what the program opens.
opened_urls="$NOLU_E2E_OUT/opened-urls"
mkdir -p "$NOLU_E2E_OUT/browser"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$opened_urls" >"$NOLU_E2E_OUT/browser/xdg-open"
chmod +x "$NOLU_E2E_OUT/browser/xdg-open"
export PATH="$NOLU_E2E_OUT/browser:$PATH"
europe=6eb2a235b30d05efd77bedb5cf60999e

start_standin
start_companion
for ((i = 0; i < 50; i++)); do [ -e "$legacy_entry" ] || break; sleep 0.2; done
[ -e "$legacy_entry" ] && fail "the legacy autostart entry survived the start"
echo "ok: the start removed the legacy autostart entry"
wait_for_ipc "$panel"

# From the pet's settings button.
js "$main" "document.querySelector('.settings-btn').click(); true" >/dev/null
wait_panel_shown bag
expect "panel width" "$(width_of_panel)" 1100
screenshot "$NOLU_E2E_OUT/panel-bag.png"

for tab in atlas exchange room setting; do
  click_panel ".tab-btn[data-tab=\"$tab\"]"
  wait_panel_shown "$tab"
  screenshot "$NOLU_E2E_OUT/panel-$tab.png"
done
echo "ok: every tab visited"
# The settings tab's version row reads the version the program reports.
version=$(node -p 'require(process.argv[1]).version' "$e2e_dir/../../config/NoluMoxle/app.json")
version_row() { js "$panel" "document.querySelector('.setting-row[data-row=\"version\"] .setting-row__title')?.textContent.trim() ?? ''"; }
for ((i = 0; i < 25; i++)); do [[ "$(version_row)" == *" v$version\"" ]] && break; sleep 0.2; done
[[ "$(version_row)" == *" v$version\"" ]] || fail "the version row reads $(version_row), expected v$version"
echo "ok: the version row reads $(version_row)"
js "$panel" "document.querySelector('.setting-row[data-row=\"version\"]').scrollIntoView({ block: 'center' }); true" >/dev/null
sleep 0.3
screenshot "$NOLU_E2E_OUT/panel-setting-version.png"

# Settings reach the pet window: the taskbar icon switch sets and clears its
# skip-taskbar state; the pet-scale slider grows the pet.
main_window=$(wait_for_window "Nolu Moxle" 10)
skips_taskbar() { xprop -id "$main_window" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
wait_skip_taskbar() { # wait_skip_taskbar yes|no
  for ((i = 0; i < 50; i++)); do
    if skips_taskbar; then [ "$1" = yes ] && return 0; else [ "$1" = no ] && return 0; fi
    sleep 0.2
  done
  fail "skip-taskbar is not '$1': $(xprop -id "$main_window" _NET_WM_STATE)"
}
# click_row_control SELECTOR: a real click on a settings control once it is scrolled into view.
click_row_control() {
  js "$panel" "document.querySelector('$1').scrollIntoView({ block: 'center' }); true" >/dev/null
  sleep 0.3
  click_panel "$1"
}
wait_skip_taskbar no
click_row_control '.setting-row[data-row="taskbar-icon"] .ui-switch'
wait_skip_taskbar yes
echo "ok: the taskbar icon switch off: $(xprop -id "$main_window" _NET_WM_STATE)"
click_row_control '.setting-row[data-row="taskbar-icon"] .ui-switch'
wait_skip_taskbar no
echo "ok: the taskbar icon switch on again: skip-taskbar cleared"
pet_width() { js "$main" "Math.round(document.querySelector('.plim-stack').getBoundingClientRect().width)"; }
small=$(pet_width)
screenshot "$NOLU_E2E_OUT/pet-scale-100.png"
js "$panel" "(() => { const s = document.querySelector('.setting-row[data-row=\"pet-scale\"] input[type=range]'); s.value = '150'; s.dispatchEvent(new Event('input', { bubbles: true })); return true })()" >/dev/null
for ((i = 0; i < 50; i++)); do [ "$(pet_width)" -gt "$small" ] && break; sleep 0.2; done
large=$(pet_width)
[ "$large" -ge $((small * 14 / 10)) ] || fail "the pet is $large px wide at 150 %, $small px at 100 %"
sleep 0.5
screenshot "$NOLU_E2E_OUT/pet-scale-150.png"
echo "ok: pet scale 150 % in settings: the pet grows from $small to $large px"

# The legal block's open-source link shows the notice of what this build ships.
notice_title="Open-Source Notice"
click_row_control '.settings-tab__links a[data-link="setting_copyright_opensource"]'
notice=$(wait_for_window "$notice_title" 20)
for ((i = 0; i < 50; i++)); do
  [ "$(js '#/oss-notice' "document.querySelectorAll('.oss-block').length > 0")" = true ] && break
  sleep 0.2
done
names=$(js '#/oss-notice' "[...document.querySelectorAll('.oss-components__name')].map((n) => n.textContent).join(' ')")
for component in qt6-webengine vue; do
  [[ " ${names//\"/} " == *" $component "* ]] ||
    fail "the notice does not list $component: $names $(js '#/oss-notice' "document.body.innerText.slice(0, 300)")"
done
expect "Qt WebEngine's copyright text" "$(js '#/oss-notice' "[...document.querySelectorAll('.oss-block h2')].some((h) => h.textContent.startsWith('qt6-webengine '))")" true
sleep 0.3
screenshot "$NOLU_E2E_OUT/oss-notice.png"
xdotool windowactivate "$notice" 2>/dev/null || true
js '#/oss-notice' "[...document.querySelectorAll('.oss-block h2')].find((h) => h.textContent.startsWith('qt6-webengine ')).scrollIntoView(); true" >/dev/null
sleep 0.3
screenshot "$NOLU_E2E_OUT/oss-notice-qt-webengine.png"
js '#/oss-notice' "__NOLU_IPC__.invoke('close_oss_notice_window').then(() => true)" >/dev/null
echo "ok: the legal link opens the notice listing qt6-webengine and vue with their texts"

# The about link in Japanese and Thai: the about window takes the language
# chosen in the settings tab.
choose_language() {
  js "$panel" "(() => { const s = document.querySelector('.setting-row[data-row=\"language\"] select'); s.value = '$1'; s.dispatchEvent(new Event('change', { bubbles: true })); return true })()" >/dev/null
}
for locale in jp th; do
  choose_language "$locale"
  for ((i = 0; i < 50; i++)); do [ "$(js "$panel" "document.querySelector('.panel-page').classList.contains('locale-$locale')")" = true ] && break; sleep 0.2; done
  click_row_control '.settings-tab__links a[data-link="setting_copyright_about"]'
  wait_for_ipc '#/about'
  for ((i = 0; i < 50; i++)); do [ "$(js '#/about' "document.querySelector('.about-page').classList.contains('locale-$locale')")" = true ] && break; sleep 0.2; done
  about_title=$(js '#/about' "document.querySelector('.about-title').textContent.trim()" | tr -d '"')
  wait_for_window "$about_title" 20 >/dev/null || fail "no about window titled $about_title"
  sleep 0.5
  screenshot "$NOLU_E2E_OUT/about-$locale.png"
  js '#/about' "__NOLU_IPC__.invoke('close_about_window').then(() => true)" >/dev/null
  echo "ok: the about window in $locale: $about_title"
done
choose_language en
for ((i = 0; i < 50; i++)); do [ "$(js "$panel" "document.querySelector('.panel-page').classList.contains('locale-en')")" = true ] && break; sleep 0.2; done

# View logs hands the program's log folder to the desktop's opener and closes the panel.
click_row_control '.settings-tab__view-log'
log_folder_url="file://$HOME/.local/share/com.fendral.nolumoxle.global/logs"
for ((i = 0; i < 50; i++)); do grep -qxF "$log_folder_url" "$opened_urls" 2>/dev/null && break; sleep 0.2; done
grep -qxF "$log_folder_url" "$opened_urls" 2>/dev/null ||
  fail "view logs opened '$(cat "$opened_urls" 2>/dev/null)', not $log_folder_url; toasts: $(js "$panel" "document.querySelector('#my-toast')?.textContent ?? ''")"
wait_panel_hidden
echo "ok: view logs opened $log_folder_url and closed the panel"
: >"$opened_urls"
# The page's fallback shows the log folder in the file manager with a list of paths.
log_folder=$HOME/.local/share/com.fendral.nolumoxle.global/logs
revealed=$(js "$main" "__NOLU_IPC__.invoke('plugin:opener|reveal_item_in_dir', {paths: ['$log_folder']}).then(() => 'ok', (e) => String(e))")
expect "revealing the log folder" "$revealed" '"ok"'
for ((i = 0; i < 50; i++)); do grep -qxF "$log_folder_url" "$opened_urls" 2>/dev/null && break; sleep 0.2; done
grep -qxF "$log_folder_url" "$opened_urls" 2>/dev/null || fail "revealing the log folder opened '$(cat "$opened_urls" 2>/dev/null)'"
outside=$(js "$main" "__NOLU_IPC__.invoke('plugin:opener|reveal_item_in_dir', {paths: ['$HOME']}).then(() => 'ok', (e) => 'refused')")
expect "revealing a folder outside the log folder" "$outside" '"refused"'
echo "ok: the log folder revealed by its list of paths, a folder outside it refused"
: >"$opened_urls"
js "$main" "(__NOLU_IPC__.invoke('plugin:test|emit_native', {event: 'dock-open-panel', payload: 'setting'}), true)" >/dev/null
wait_panel_shown setting

click_panel '.tab-btn--toggle'
for ((i = 0; i < 25; i++)); do [ "$(width_of_panel)" = 958 ] && break; sleep 0.2; done
expect "collapsed width" "$(width_of_panel)" 958
# Let the desktop repaint where the wider window stood.
sleep 0.5
screenshot "$NOLU_E2E_OUT/panel-collapsed.png"
click_panel '.tab-btn--toggle'
for ((i = 0; i < 25; i++)); do [ "$(width_of_panel)" = 1100 ] && break; sleep 0.2; done
expect "expanded width" "$(width_of_panel)" 1100

click_panel '.panel-close'
wait_panel_hidden
echo "ok: the close button hides the panel"
# From the dock's tab item, as the tray and dock menus send it.
js "$main" "(__NOLU_IPC__.invoke('plugin:test|emit_native', {event: 'dock-open-panel', payload: 'room'}), true)" >/dev/null
wait_panel_shown room
echo "ok: the dock item reopens the panel on the room tab"

# Logged out, creating a room asks for a login first: the login window opens
# and hands the login to the browser at once, hiding while the browser has it,
# so it may be seen only for a moment; the opened login page shows it ran.
click_panel '.room-tab__create'
wait_panel_hidden
login_seen=
for ((i = 0; i < 200; i++)); do
  [ -n "$(xdotool search --onlyvisible --name '^登录$' 2>/dev/null)" ] && login_seen=window && break
  [ -s "$opened_urls" ] && login_seen=browser && break
  sleep 0.05
done
[ -n "$login_seen" ] || fail "no login window after create room"
echo "ok: create room while logged out hides the panel and starts the login ($login_seen)"

# The login request opens the browser login; the test plays the browser: it
# signs in at the opened page and hands the callback link over as the
# browser's start of the program does. The role choice shows in the 500 x 420
# login window, and choosing a character logs the program in.
for ((i = 0; i < 100; i++)); do [ -s "$opened_urls" ] && break; sleep 0.2; done
opened=$(head -n1 "$opened_urls" 2>/dev/null)
[[ "$opened" == http://127.0.0.1:*/login/\?* ]] || fail "the login request opened '$opened', not the login page"
callback=$(curl -s -o /dev/null -w '%{redirect_url}' "$standin/login/?${opened#*\?}&account=cuid-ann")
[[ "$callback" == nolu-buddy://* ]] || fail "the login page answered '$callback'"
set +e
timeout 30 "$NOLU_BIN_DIR/NoluMoxle" "$callback" >"$NOLU_E2E_OUT/browser-hand-off.log" 2>&1
status=$?
set -e
[ "$status" = 0 ] || fail "the browser's start of the program ended with $status"
role_choice_shown() { [ "$(js '#/login' "document.querySelector('.role-select__card.login-card--shown') !== null")" = true ]; }
for ((i = 0; i < 100; i++)); do role_choice_shown && break; sleep 0.2; done
role_choice_shown || fail "no role choice after the hand-off: $(js '#/login' 'document.body.innerText')"
login_window=$(wait_for_window '登录' 10) || fail "the login window is not shown with the role choice"
for ((i = 0; i < 50; i++)); do [ "$(geometry "$login_window" | cut -d' ' -f2)" = 500x420 ] && break; sleep 0.2; done
expect "login window size with the role choice" "$(geometry "$login_window" | cut -d' ' -f2)" 500x420
sleep 0.3
screenshot "$NOLU_E2E_OUT/login-role-choice.png"
click_element "$login_window" '#/login' '.role-select__server'
for ((i = 0; i < 25; i++)); do [ "$(js '#/login' "document.querySelector('[data-server=\"$europe\"]') !== null")" = true ] && break; sleep 0.2; done
click_element "$login_window" '#/login' "[data-server=\"$europe\"]"
for ((i = 0; i < 25; i++)); do [ "$(js '#/login' "document.querySelector('.role-select__confirm:not(:disabled)') !== null")" = true ] && break; sleep 0.2; done
screenshot "$NOLU_E2E_OUT/login-role-chosen.png"
click_element "$login_window" '#/login' '.role-select__confirm'
token_of_main() { js "$main" "document.cookie.split('; ').find((c) => c.startsWith('fendral_infoToken='))?.slice(18) ?? ''" | tr -d '"'; }
for ((i = 0; i < 100; i++)); do [ -n "$(token_of_main)" ] && break; sleep 0.2; done
token=$(token_of_main)
[ -n "$token" ] || fail "the pet page holds no login token after the role choice"
session=$(curl -s "$standin/__standin/auth-sessions" | node -e 'const t = process.argv[1]; let s = ""; process.stdin.on("data", (d) => (s += d)).on("end", () => { const x = JSON.parse(s).find((e) => e.token === t); console.log(x ? x.cuid + " " + x.playerId + " " + x.serverId : "none") })' "$token")
expect "the pet page's session" "$session" "cuid-ann 1002 $europe"
for ((i = 0; i < 50; i++)); do [ -z "$(xdotool search --onlyvisible --name '^登录$' 2>/dev/null)" ] && break; sleep 0.2; done
[ -z "$(xdotool search --onlyvisible --name '^登录$' 2>/dev/null)" ] || fail "the login window stays after the login"
echo "ok: the browser login ends in the role choice at 500x420 and logs in as Mage"

# F8: the pet and the open panel move to the other monitor.
js "$main" "(__NOLU_IPC__.invoke('plugin:test|emit_native', {event: 'dock-open-panel', payload: 'room'}), true)" >/dev/null
wait_panel_shown room
before=$(geometry "$main_window")
xdotool key F8
for ((i = 0; i < 50; i++)); do program_log | grep -q 'event=switch_complete' && break; sleep 0.2; done
program_log | grep 'event=switch_complete' | tail -n1
program_log | grep 'event=switch_complete' | grep -q 'status="ok"' || fail "no switch_complete with status ok: $(program_log | grep DISPLAY | tail -n5)"
after=$(geometry "$main_window")
[ "$before" != "$after" ] || fail "the pet window stayed at $before"
panel_x=$(geometry "$(panel_window)" | cut -d, -f1)
[ "$panel_x" -ge 1920 ] || fail "the panel stayed on the left monitor ($(geometry "$(panel_window)"))"
# 1100 x 760 logical at RIGHT's scale 1.25, centred on its logical (1536, 44.8) 1024 x 819.2.
for ((i = 0; i < 25; i++)); do [ "$(geometry "$(panel_window)")" = "1920,93 1375x950" ] && break; sleep 0.2; done
expect "the panel keeps its logical size on RIGHT, centred" "$(geometry "$(panel_window)")" "1920,93 1375x950"
screenshot "$NOLU_E2E_OUT/panel-after-switch.png"
echo "ok: F8 moved the pet ($before -> $after) and the panel (x $panel_x); switch_complete ok"

# Launch at login on: the start turns the elevated autostart on, then removes
# only the legacy entry.
write_legacy_entry
js "$main" "localStorage.setItem('nolumoxle-settings', JSON.stringify({ ...JSON.parse(localStorage.getItem('nolumoxle-settings') ?? '{}'), launchAtLogin: true })); location.reload(); true" >/dev/null || true
sleep 1
wait_for_ipc "$main"
for ((i = 0; i < 50; i++)); do [ "$(js "$main" '__NOLU_IPC__.invoke("is_elevated_autostart_enabled")')" = true ] && [ ! -e "$legacy_entry" ] && break; sleep 0.2; done
expect "elevated autostart on" "$(js "$main" '__NOLU_IPC__.invoke("is_elevated_autostart_enabled")')" true
[ -e "$legacy_entry" ] && fail "the legacy autostart entry survived"
mapfile -t entries < <(find "$autostart_dir" -name '*.desktop')
expect "autostart entries left" "${#entries[@]}" 1
echo "ok: the elevated entry ${entries[0]##*/} stays, the legacy entry is gone"

# The settings tab's own buttons: "switch screen" moves the pet back to LEFT
# through the same staged switch, and "exit" ends the program with code 0.
wait_pet_listening
js "$main" "(__NOLU_IPC__.invoke('plugin:test|emit_native', {event: 'dock-open-panel', payload: 'setting'}), true)" >/dev/null
wait_panel_shown setting
switches=$(program_log | grep -c 'event=switch_complete')
before=$(geometry "$main_window")
# Both pressed from the page: after the moves between the monitors' scales a click's point would
# need the page's zoom of the moment.
js "$panel" "document.querySelector('.settings-tab__screen-btn').click(); true" >/dev/null
for ((i = 0; i < 50; i++)); do [ "$(program_log | grep -c 'event=switch_complete')" -gt "$switches" ] && break; sleep 0.2; done
[ "$(program_log | grep -c 'event=switch_complete')" -gt "$switches" ] &&
  program_log | grep 'event=switch_complete' | tail -n1 | grep -q 'status="ok"' ||
  fail "the settings tab's switch did not complete: $(program_log | grep DISPLAY | tail -n5)"
after=$(geometry "$main_window")
[ "${after%%,*}" -lt 1920 ] || fail "the settings tab's switch left the pet window at $after (from $before)"
echo "ok: the settings tab's switch moved the pet ($before -> $after)"
js "$panel" "document.querySelector('.settings-tab__exit').click(); true" >/dev/null || true
wait_exit "$last_pid" 15
[ "$status" = 0 ] || fail "the settings tab's exit ended the program with $status"
echo "ok: the settings tab's exit ends the program with code 0 (${took} s)"
