# The companion's update check against the stand-in over HTTPS, with the
# build's test keys: check_app_update from the pet page with the address the
# location file names, an update kept per document (the panel's is its own),
# and a pet page that keeps being answered while a check crawls.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

keys=$(dirname "$NOLU_BIN_DIR")/test-keys
[ -f "$keys/server.pem" ] || fail "no test keys in $keys: build with NOLU_UPDATER_TEST_KEYS on"
# json EXPRESSION JSON: evaluates an expression over `v`, the parsed JSON, and prints it as JSON.
json() { node -e 'const v = JSON.parse(process.argv[2]); console.log(JSON.stringify(eval(process.argv[1])))' "$1" "$2"; }

export NOLU_TEST_KEYS_DIR=$keys
start_standin
grep -q '^nolu-standin tls-port=' "$NOLU_E2E_OUT/standin.log" ||
  fail "the stand-in has no update listener: $(cat "$NOLU_E2E_OUT/standin.log")"
control() { curl -sf -X POST -H 'Content-Type: application/json' -d "$2" "$standin/__standin/$1" >/dev/null; }
requests() { curl -sf "$standin/__standin/update-requests"; }

location() { node -e 'console.log(JSON.parse(process.argv[1]).url)' "$(curl -sf "$standin/app/json-host/latest-global_host.json")"; }
manifest_url=$(location)
case "$manifest_url" in https://127.0.0.1:*/update/latest.json) ;; *) fail "location file names $manifest_url" ;; esac
control update-release '{"version":"1.0.5","notes":"Better pets","pub_date":"2026-01-15T08:30:00.25+08:00","fields":{"min_ota_client_version":"1.0.0"}}'
served=$(curl -sf --cacert "$keys/ca.pem" "$manifest_url")
manifest_reads() { json 'v.filter((r) => r.path === "/update/latest.json").length' "$(requests)"; }
read_before_start=$(manifest_reads)

start_companion
wait_for_ipc '#/panel'

# The pet page checks silently on its own at start (after 5 s, when the network is first seen
# online, when the activity's asset host arrives, each perhaps late on a busy machine): the
# explicit check below marks its address with a query of its own, so that only its requests count.
for _ in $(seq 1 60); do
  [ "$(manifest_reads)" -gt "$read_before_start" ] && break
  sleep 0.5
done
[ "$(manifest_reads)" -gt "$read_before_start" ] || fail "the pet page never checked silently: $(requests)"

# The pet page checks the address the location file names. A query of its
# own tells this check's requests from a silent check the page may still make.
before=$(json v.length "$(requests)")
metadata=$(js "$main" "__NOLU_IPC__.invoke('check_app_update', {endpoint: '$manifest_url?from=test'})")
expect "metadata" "$(json '[v.currentVersion, v.version, v.date, v.body, Number.isInteger(v.rid)]' "$metadata")" \
  '["1.0.4","1.0.5","2026-01-15 8:30:00.25 +08:00:00","Better pets",true]'
expect "metadata keys in order" "$(json 'Object.keys(v)' "$metadata")" \
  '["rid","currentVersion","version","date","body","rawJson"]'
expect "rawJson as served" "$(node -e 'const a = JSON.parse(process.argv[1]).rawJson, b = JSON.parse(process.argv[2])
  const sorted = (v) => Array.isArray(v) ? v.map(sorted) : v && typeof v === "object" ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, sorted(v[k])])) : v
  console.log(JSON.stringify(sorted(a)) === JSON.stringify(sorted(b)))' "$metadata" "$served")" true
log=$(requests)
expect "one request" "$(json "v.slice($before).filter((r) => r.query === '?from=test').map((r) => [r.method, r.path, r.accept])" "$log")" \
  '[["GET","/update/latest.json","application/json"]]'
main_rid=$(json v.rid "$metadata")

# The panel gets its own update; neither page can close the other's.
panel_rid=$(json v.rid "$(js '#/panel' "__NOLU_IPC__.invoke('check_app_update', {endpoint: '$manifest_url'})")")
expect "panel closes main's" "$(js '#/panel' "__NOLU_IPC__.invoke('plugin:resources|close', {rid: $main_rid}).catch((e) => e)")" \
  "\"The resource id $main_rid is invalid.\""
expect "main closes the panel's" "$(js "$main" "__NOLU_IPC__.invoke('plugin:resources|close', {rid: $panel_rid}).catch((e) => e)")" \
  "\"The resource id $panel_rid is invalid.\""
expect "panel closes its own" "$(js '#/panel' "__NOLU_IPC__.invoke('plugin:resources|close', {rid: $panel_rid})")" null
expect "main closes its own" "$(js "$main" "__NOLU_IPC__.invoke('plugin:resources|close', {rid: $main_rid})")" null
expect "closed once" "$(js "$main" "__NOLU_IPC__.invoke('plugin:resources|close', {rid: $main_rid}).catch((e) => e)")" \
  "\"The resource id $main_rid is invalid.\""

# Nothing newer, an insecure address, and a download of an id this page never got.
control update-release '{}'
expect "no newer release" "$(js "$main" "__NOLU_IPC__.invoke('check_app_update', {endpoint: '$manifest_url'})")" null
control update-location '{"scheme":"http"}'
http_url=$(location)
case "$http_url" in http://127.0.0.1:*/update/latest.json) ;; *) fail "location file names $http_url" ;; esac
expect "http refused" "$(js "$main" "__NOLU_IPC__.invoke('check_app_update', {endpoint: '$http_url'}).catch((e) => e)")" \
  '"The configured updater endpoint must use a secure protocol like `https`."'
control update-location '{"scheme":"https"}'
expect "download of an unknown id" \
  "$(js "$main" "__NOLU_IPC__.invoke('plugin:updater|download', {rid: 1, onEvent: 1}).catch((e) => e)")" \
  '"The resource id 1 is invalid."'

# A manifest that arrives at one byte a second: the check runs off the main
# thread, so the page keeps being answered, and it ends at its 30 s limit.
control update-manifest '{"mode":"slow"}'
js "$main" "window.slowCheck = 'pending'; window.slowStarted = performance.now();
  __NOLU_IPC__.invoke('check_app_update', {endpoint: '$manifest_url'}).then(() => { slowCheck = 'resolved' },
    (e) => { slowCheck = e; window.slowTook = performance.now() - slowStarted }); true" >/dev/null
sleep 2
for round in 1 2 3; do
  answered=$(js "$main" "(async () => { const t = performance.now()
    const answers = await Promise.all([__NOLU_IPC__.invoke('get_track_os_info'), __NOLU_IPC__.invoke('plugin:app|name'),
      __NOLU_IPC__.invoke('is_force_update_locked')])
    return [slowCheck, answers.length, performance.now() - t < 2000] })()")
  expect "answered during the slow check ($round)" "$answered" '["pending",3,true]'
  [ "$round" -ne 1 ] || screenshot "$NOLU_E2E_OUT/during-slow-check.png"
  sleep 1
done
for _ in $(seq 1 60); do
  [ "$(js "$main" 'slowCheck')" = '"pending"' ] || break
  sleep 1
done
outcome=$(js "$main" '[slowCheck, Math.round(slowTook / 1000)]')
case "$(json 'v[0]' "$outcome")" in
  '"error reading the response body: Operation timed out after '*) ;;
  *) fail "the slow check ended with $outcome" ;;
esac
took=$(json 'v[1]' "$outcome")
[ "$took" -ge 29 ] && [ "$took" -le 40 ] || fail "the slow check took ${took}s, expected its 30 s limit"
echo "ok: the slow check ended at its limit after ${took}s"

# A reloaded page's updates are gone with its document.
control update-manifest '{"mode":"ok"}'
control update-release '{"version":"1.0.5"}'
rid=$(json v.rid "$(js "$main" "__NOLU_IPC__.invoke('check_app_update', {endpoint: '$manifest_url'})")")
js "$main" 'setTimeout(() => location.reload(), 0); true' >/dev/null
sleep 1
wait_for_ipc "$main"
expect "gone after a reload" "$(js "$main" "__NOLU_IPC__.invoke('plugin:resources|close', {rid: $rid}).catch((e) => e)")" \
  "\"The resource id $rid is invalid.\""

# An answer nested 150,000 levels deep (valid JSON of 300 kB, under the body cap) is refused before
# anything reads it, and the companion goes on answering.
control update-manifest '{"mode":"deep"}'
expect "deep answer refused" "$(js "$main" "__NOLU_IPC__.invoke('check_app_update', {endpoint: '$manifest_url'}).catch((e) => e)")" \
  '"error decoding the response body: nested deeper than 128 levels"'
expect "still answering" "$(js "$main" "__NOLU_IPC__.invoke('plugin:app|name')")" '"Nolu Moxle"'
