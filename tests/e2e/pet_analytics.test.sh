# The pet page's reports at the stand-in collector: a start, 30 keys and a quit
# through "tray-quit" (the tray's Quit sends the same event as the window
# manager's close request used here) leave exactly one app_open,
# app_open_succ, heartbeat and app_exit, nothing rejected and no key name; the
# next start's first heartbeat carries the 30 saved clicks from the same device.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

start_standin

# collector_events: the accepted event items as a JSON array of {name, properties, via, time, at}
# (time: the event's own, at: when the collector took it).
collector_events() {
  node -e 'fetch(process.argv[1] + "/__standin/collector").then((r) => r.json()).then((c) => {
    if (c.rejected !== 0) { console.error("rejected: " + JSON.stringify(c.rejections)); process.exit(1) }
    console.log(JSON.stringify(c.accepted.filter((a) => a.item["#event_name"]).map((a) => ({ name: a.item["#event_name"], properties: a.item.properties, via: a.via, time: a.item["#time"], at: a.at }))))
  })' "$standin"
}
# wait_event NAME: the collector holds an event NAME within 20 s.
wait_event() {
  local i
  for ((i = 0; i < 100; i++)); do
    collector_events | node -e 'process.exit(JSON.parse(require("fs").readFileSync(0)).some((e) => e.name === process.argv[1]) ? 0 : 1)' "$1" && return 0
    sleep 0.2
  done
  fail "no $1 at the collector: $(collector_events)"
}
wait_exit() {
  local i
  for ((i = 0; i < 100; i++)); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  fail "the program still runs 10 s after the quit"
}

start_companion
wait_event heartbeat
wait_count 0
wait_pet_listening
xdotool mousemove 40 40
for ((i = 0; i < 30; i++)); do xdotool key --delay 0 x; done
wait_count 30
wmctrl -c "Nolu Moxle" || fail "wmctrl could not ask the pet window to close"
wait_exit "$last_pid"

first=$(collector_events) || fail "the collector rejected events"
node -e '
  const events = JSON.parse(process.argv[1])
  const count = (name) => events.filter((e) => e.name === name).length
  const problems = []
  for (const name of ["app_open", "app_open_succ", "heartbeat", "app_exit"]) if (count(name) !== 1) problems.push(`${count(name)} × ${name}`)
  const beat = events.find((e) => e.name === "heartbeat")
  if (beat && (beat.properties.total_clicks !== "0" || beat.properties.is_active !== "0"))
    problems.push("heartbeat " + JSON.stringify(beat.properties))
  const text = JSON.stringify(events)
  if (/KeyX|"x"/.test(text)) problems.push("a key name in an event")
  const devices = new Set(events.map((e) => e.properties["#device_id"]))
  if (devices.size !== 1) problems.push("device ids " + [...devices].join(" "))
  // Each event with its own time and the time the collector took it: a second sender shows as a second start.
  const trail = events.map((e) => `${e.name} ${e.time} ${e.via} at ${e.at}`).join("\n")
  if (problems.length > 0) { console.error(problems.join("; ") + "\n" + trail); process.exit(1) }
  console.log(events.map((e) => e.name).join(" "))' "$first" || fail "the first run's events"
echo "ok: one app_open, app_open_succ, heartbeat (0 clicks) and app_exit, no key names, nothing rejected"

node -e 'fetch(process.argv[1] + "/__standin/collector", { method: "DELETE" })' "$standin"
start_companion
wait_event heartbeat
second=$(collector_events) || fail "the collector rejected events"
node -e '
  const [first, second] = process.argv.slice(1).map((text) => JSON.parse(text))
  const beat = second.find((e) => e.name === "heartbeat").properties
  const device = first[0].properties["#device_id"]
  if (beat.total_clicks !== "30" || beat["#device_id"] !== device) {
    console.error(`heartbeat after the restart: ${JSON.stringify(beat)}, first device ${device}`); process.exit(1)
  }' "$first" "$second" || fail "the restart's heartbeat"
echo "ok: the restart's first heartbeat has total_clicks 30 and the same device id"
