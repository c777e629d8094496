# Helpers of the installer's whole-program tests: the page over the test-only
# remote-debugging port ($port), its test helpers, clicks, screenshots and the
# installer's start and end. Sourced after lib.sh.
page='#/installer'
js() { node --experimental-websocket "$e2e_dir/cdp.mjs" "$port" "$page" "$1"; }
expect() { # expect WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got $2, expected $3"
  echo "ok: $1"
}
# wait_js EXPRESSION EXPECTED: polls the page until the expression gives EXPECTED (JSON).
wait_js() {
  local i got=
  for ((i = 0; i < 100; i++)); do
    got=$(js "$1" 2>/dev/null) && [ "$got" = "$2" ] && return 0
    sleep 0.2
  done
  fail "$1: got $got, expected $2"
}
# The page's test helpers, installed by start_installer: a click that lands
# after the evaluation's reply (a click that closes the window would otherwise
# leave it unanswered) and a wait inside the page (one round trip per step).
helpers='window.t = {
  q: (s) => document.querySelector(s),
  click(s) { const el = document.querySelector(s); if (!el) return false; setTimeout(() => el.click(), 100); return true },
  action(name) { return t.click(`[data-action="${name}"]`) },
  dialog: () => document.querySelector("[data-dialog]")?.dataset.dialog ?? null,
  page: () => document.querySelector("[data-page=installer]")?.dataset.installerPage ?? null,
  async until(check) {
    for (const end = Date.now() + 20000; Date.now() < end; await new Promise((r) => setTimeout(r, 50))) {
      try { if (check()) return true } catch {}
    }
    return false
  },
}, true'
# step WHAT SCRIPT: runs SCRIPT (statements with `t`, awaiting allowed) in the page; it must give true.
step() {
  local got
  got=$(js "(async () => { $2 })()") || fail "$1: $got"
  [ "$got" = true ] || fail "$1: got $got"
}
# until_page WHAT CONDITION [SECONDS]: polls the page, one short evaluation at a time, until CONDITION
# (an expression with `t`) holds, for up to SECONDS (default 300). An install writes the whole companion:
# on a busy machine that takes minutes, longer than one evaluation may wait for its reply.
until_page() {
  local end=$((SECONDS + ${3:-300}))
  while :; do
    [ "$(js "Boolean($2)" 2>/dev/null)" = true ] && return 0
    [ "$SECONDS" -lt "$end" ] || fail "$1: not within ${3:-300} s; the page shows $(js 't.page()' 2>/dev/null)"
    sleep 0.5
  done
}
# until_install_ends WHAT: waits for the install's end (the success or failed page, or a notice).
until_install_ends() { until_page "$1" 't.page() === "success" || t.page() === "failed" || t.dialog() === "notice"'; }
# press SELECTOR / click ACTION: clicks an element of the page.
press() { step "click $1" "return t.click('$1')"; }
click() { press "[data-action=\"$1\"]"; }
# click_to_end ACTION: clicks a button that ends the installer. The program may
# go before the debugging reply leaves it, so the click is sent without
# waiting for one; ends_with_code tells what it did.
click_to_end() {
  step "button $1" "return t.q('[data-action=\"$1\"]') !== null"
  node --experimental-websocket "$e2e_dir/cdp.mjs" "$port" "$page" \
    "document.querySelector('[data-action=\"$1\"]').click()" --no-reply || fail "click $1: not sent"
}
# choose_language LOCALE: picks a language from the list.
choose_language() {
  local option="[role=option][data-locale=$1]"
  step "choose $1" "t.click('.installer-language-trigger'); await t.until(() => t.q('$option'));
    return t.click('$option') && await t.until(() => t.q('$option') === null)"
}
# use_temp_folder TMPDIR: the installers' TMPDIR, with their temporary folder ($temp_folder) and debug log ($debug_log).
use_temp_folder() {
  export TMPDIR=$1
  mkdir -p "$TMPDIR"
  temp_folder="$TMPDIR/NoluMoxleInstaller-$(id -u)"
  debug_log="$temp_folder/installer-shell-debug.log"
}
shot() { sleep 0.3; screenshot "$NOLU_E2E_OUT/installer-$1.png"; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
log_count() { grep -c -- "$1" "$debug_log" 2>/dev/null || true; }

# start_installer [ARGS...]: starts the installer and waits for its painted page.
start_installer() {
  start_program NoluMoxleSetup "$@"
  installer_pid=$last_pid
  window=$(wait_for_window "Nolu Moxle" 60) || fail "no visible 'Nolu Moxle' window within 60 s"
  wait_js 'document.querySelector("[data-page=installer]") !== null && document.fonts.status === "loaded"' true
  js "$helpers" >/dev/null || fail "could not install the page helpers"
}

# ends_with_code CODE: the installer's process has ended with that code.
ends_with_code() {
  local i status=0
  for ((i = 0; i < 100; i++)); do kill -0 "$installer_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$installer_pid" 2>/dev/null && fail "the installer still runs"
  wait "$installer_pid" || status=$?
  expect "exit code" "$status" "$1"
}

