# Transfers to a host that accepts the connection and never answers. While the
# panel page's sixteen update checks hang there, the pet page's own check
# against a closed port answers at once: one window's transfers never hold
# every transfer worker. Then eight installer downloads from the pet page hang
# there too, with the worker pool of a 2-processor machine: meanwhile the panel
# opens and draws its page, the about window shown again after a hide draws its
# page (loaded afresh), and an asynchronous command answers, each within a few
# seconds. Prints how long each took with and without the transfers.
source "$(dirname "$0")/lib.sh"
export NOLU_TEST_WORKER_THREADS=2
source "$(dirname "$0")/companion_lib.sh"
source "$(dirname "$0")/silent_host_lib.sh"

# A few seconds: the page loads on a loaded 2-processor machine; the downloads hang for a minute.
limit=5000

panel_drawn() { [ -n "$(panel_window)" ] && [ "$(js "$panel" "document.querySelector('.panel-frame')?.dataset.activeTab ?? ''" 2>/dev/null)" = '"bag"' ]; }
about_title="About Nolu Moxle"
about_drawn() {
  xdotool search --onlyvisible --name "^$about_title\$" >/dev/null 2>&1 &&
    [ "$(js '#/about' "document.querySelector('.about-title')?.textContent.trim() ?? ''" 2>/dev/null)" = "\"$about_title\"" ]
}
# The about window lets go of its page once hidden a while; shown again it
# loads it afresh, each of its files through the app:// handler.
# hide_both: hides the panel and the about window and waits until the about page is let go of.
hide_both() {
  js '#/about' "window.beforeHide = true" >/dev/null
  click_panel '.panel-close'
  wait_panel_hidden
  js '#/about' "__NOLU_IPC__.invoke('close_about_window').then(() => true)" >/dev/null
  within 30000 "the hidden about window lets go of its page" \
    '! curl -sf "http://127.0.0.1:$port/json/list" | grep -qF "index.html#/about\""' >/dev/null
}
# fresh PAGE: the page shown is a new document, not the one marked before the hide.
fresh() { expect "$1 loaded afresh" "$(js "$1" 'window.beforeHide === undefined')" true; }
# open_panel / show_about / ask_async: each starts its call and prints how long until it is done.
open_panel() {
  # As the pet's settings button opens it.
  js "$main" "document.querySelector('.settings-btn').click(); true" >/dev/null
  within "$limit" "the panel opens and draws its page" panel_drawn
}
show_about() {
  js "$main" "__NOLU_IPC__.invoke('open_about_window'); true" >/dev/null
  within "$limit" "the about window shown after a hide draws its page" about_drawn
}
ask_async() {
  js "$main" "window.answered = false; __NOLU_IPC__.invoke('get_boot_diagnostics').then(() => { answered = true }); true" >/dev/null
  within "$limit" "an asynchronous command answers" '[ "$(js "$main" answered)" = true ]'
}

start_companion
wait_pet_listening

# ---- the panel's update checks hang; the pet page's check still answers ----
closed_port=$(free_port)
# check_closed: the pet page checks for an update at a port nothing listens on,
# which refuses at once; prints the answer and how long it took, as the page saw it.
check_closed() {
  js "$main" "window.checked = null; window.checkStart = performance.now()
    __NOLU_IPC__.invoke('check_app_update', {endpoint: 'https://127.0.0.1:$closed_port/latest.json'})
      .then(() => 'answered', () => 'refused')
      .then((answer) => { checked = {answer, ms: Math.round(performance.now() - checkStart)} }); true" >/dev/null
  # Generous: with the fault the check waits behind the panel's, a round of their 30 s limits at a time.
  within 30000 "the pet page's update check answers" '[ "$(js "$main" "checked !== null")" = true ]' >/dev/null
  js "$main" checked
}
field() { node -e 'console.log(JSON.parse(process.argv[1])[process.argv[2]])' "$1" "$2"; }
check_alone=$(check_closed)
expect "the pet page's check of a closed port" "$(field "$check_alone" answer)" refused
wait_for_ipc "$panel"
js "$panel" "window.checks = []
  for (let i = 0; i < 16; i++)
    __NOLU_IPC__.invoke('check_app_update', {endpoint: 'https://127.0.0.1:$silent_port/latest-' + i + '.json'})
      .then(() => checks.push('answered'), (e) => checks.push(String(e))); true" >/dev/null
# As many connect as the panel's share of the transfer workers.
within 10000 "the panel's update checks connect to the silent host" '(($(accepted) >= 3))' >/dev/null
check_during=$(check_closed)
expect "the pet page's check while the panel's hang" "$(field "$check_during" answer)" refused
expect "the panel's checks still hang" "$(js "$panel" 'checks')" '[]'
(($(field "$check_during" ms) < 2000)) || fail "the pet page's check took $(field "$check_during" ms) ms while the panel's hang"
echo "ok: the pet page's check answered in $(field "$check_alone" ms) ms alone," \
  "$(field "$check_during" ms) ms while $(accepted) of the panel's hang"

open_panel >/dev/null
hide_both
panel_before=$(open_panel)
about_before=$(show_about)
async_before=$(ask_async)
fresh '#/about'
echo "ok: without downloads: panel ${panel_before} ms, about ${about_before} ms, command ${async_before} ms"

checks_connected=$(accepted)
js "$main" "window.downloads = [];
  for (let i = 0; i < 8; i++)
    __NOLU_IPC__.invoke('download_and_open_installer', {url: 'https://127.0.0.1:$silent_port/setup-' + i + '.exe'})
      .then((path) => downloads.push('path:' + path), (e) => downloads.push('error:' + e)); true" >/dev/null
# At least one connects, on the transfer workers the panel's hanging checks leave.
within 10000 "the downloads connect to the silent host" '(($(accepted) > checks_connected))' >/dev/null
hide_both
echo "ok: $(($(accepted) - checks_connected)) downloads connected to the silent host"

panel_during=$(open_panel)
about_during=$(show_about)
async_during=$(ask_async)
fresh '#/about'
expect "the downloads still hang" "$(js "$main" 'downloads')" '[]'
screenshot "$NOLU_E2E_OUT/panel-and-about-during-downloads.png"
echo "ok: with eight hanging downloads and sixteen checks: panel ${panel_during} ms, about ${about_during} ms, command ${async_during} ms"
