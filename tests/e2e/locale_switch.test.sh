# The interface language changes in every open window of the running program
# when one window broadcasts it: each page's translations switch, and each
# window loads the remote dictionary of the new language from the asset host.
# Screenshots before and after go to $NOLU_E2E_OUT.
source "$(dirname "$0")/lib.sh"

here=$(cd "$(dirname "$0")" && pwd)
port=$(free_port)
export NOLU_REMOTE_DEBUGGING_PORT=$port
# The stand-in is also the asset host.
start_standin

start_program NoluMoxle
wait_for_window "Nolu Moxle" 30 >/dev/null || fail "no visible 'Nolu Moxle' window within 30 s"

cdp() { node --experimental-websocket "$here/locale_switch.mjs" "$port" "$@"; }

before=$(cdp before) || fail "no page of the program answered: $before"
echo "before: $before"
# The pet window stores the asset host of the activity configuration; do it here for a fresh profile.
node --experimental-websocket "$here/cdp.mjs" "$port" "=app://localhost/index.html" \
  "localStorage.setItem('appearance_dict_assets_host_v1', '$standin')" >/dev/null || fail "could not store the asset host"
curl -sf -X DELETE "$standin/__standin/requests" >/dev/null || true
cdp toast >/dev/null || true
sleep 1
screenshot "$NOLU_E2E_OUT/locale-before.png"

after=$(cdp switch de) || fail "the language did not switch everywhere: $after"
echo "after: $after"
node -e '
  const pages = JSON.parse(process.argv[1])
  const wrong = pages.filter((p) => p.title !== "Einstellungen" || p.menu !== "Beenden")
  if (wrong.length > 0) { console.error("not re-rendered in German:", JSON.stringify(wrong)); process.exit(1) }
  console.log(`ok: ${pages.length} pages translate in German`)' "$after" || fail "a page kept its old texts"
cdp toast >/dev/null || true
sleep 1
screenshot "$NOLU_E2E_OUT/locale-after.png"
kill -0 "$last_pid" || fail "NoluMoxle exited"

# Each window with a root reloaded its dictionary for the new language.
node -e '
  const [origin, count] = process.argv.slice(1)
  const poll = async () => {
    for (let i = 0; i < 50; i++) {
      const log = await (await fetch(origin + "/__standin/requests")).json()
      const de = log.filter((r) => r.path === "/app/json-host/dict/de.json" && r.headers.origin === "app://localhost")
      if (de.length >= Number(count)) return console.log(`ok: ${de.length} loads of the German dictionary`)
      await new Promise((r) => setTimeout(r, 200))
    }
    console.error("too few loads of the German dictionary"); process.exit(1)
  }
  poll()' "$standin" "$(node -e 'console.log(JSON.parse(process.argv[1]).length)' "$after")" || fail "the windows did not load the new dictionary"
