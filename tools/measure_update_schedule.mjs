// Wake-ups and requests per hour of the pet page's idle silent update
// schedule: the page's own update flow (web/services/appUpdate/flow.ts) on a
// simulated clock of 24 hours, its location-file fetches and manifest checks
// sent for real to the local stand-in (HTTPS with the build's test keys).
// Baseline in the same run: a bare 30-minute interval doing the same two
// requests. Two idle cases: no newer release, and a newer one already shown.
// Only the schedule's own timers count; the shared network monitor's are not
// its own and are not counted.
//   node tools/measure_update_schedule.mjs [BUILD_DIR]   (HOURS sets the simulated span, default 24)
import { readFileSync } from 'node:fs'
import https from 'node:https'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { createServer } from '../web/node_modules/vite/dist/node/index.js'
import { startStandinChild } from './standin_child.mjs'

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '..')
const build = process.argv[2] ?? process.env.NOLU_BUILD_DIR ?? path.join(root, 'build')
const keys = path.join(build, 'test-keys')
const hours = Number(process.env.HOURS ?? 24)
const ca = readFileSync(path.join(keys, 'ca.pem'))

const { child: standin, origin } = await startStandinChild(['--keys', keys])
const loader = await createServer({ root: path.join(root, 'web'), configFile: false, logLevel: 'error', server: { middlewareMode: true, hmr: false, ws: false }, appType: 'custom' })

function getJson(url) {
  return new Promise((resolve, reject) => {
    https.get(url, { ca }, (res) => {
      let body = ''
      res.on('data', (chunk) => (body += chunk))
      res.on('end', () => (res.statusCode === 200 ? resolve(JSON.parse(body)) : resolve(null)))
    }).on('error', reject)
  })
}

/** A simulated clock: timers fire in order when it is advanced; real I/O is awaited between them. */
function simulatedClock() {
  let now = 0
  let nextId = 1
  const timers = new Map()
  const counts = { armed: 0, fired: 0 }
  let inFlight = 0
  const arm = (task, ms, every) => {
    counts.armed += 1
    const id = nextId++
    timers.set(id, { at: now + Math.max(0, ms), task, every })
    return id
  }
  const settle = async () => {
    do await new Promise((resolve) => setImmediate(resolve))
    while (inFlight > 0)
  }
  return {
    counts,
    now: () => now,
    setTimeout: (task, ms) => arm(task, ms, null),
    setInterval: (task, ms) => arm(task, ms, ms),
    clear: (id) => timers.delete(id),
    track: async (work) => {
      inFlight += 1
      try {
        return await work
      } finally {
        inFlight -= 1
      }
    },
    async advance(ms) {
      const end = now + ms
      await settle()
      for (;;) {
        let due = null
        for (const [id, timer] of timers) if (timer.at <= end && (due === null || timer.at < timers.get(due).at)) due = id
        if (due === null) break
        const timer = timers.get(due)
        now = timer.at
        if (timer.every === null) timers.delete(due)
        else timer.at += timer.every
        counts.fired += 1
        timer.task()
        await settle()
      }
      now = end
    },
  }
}

async function measureFlow(createAppUpdateFlow, clock) {
  const requests = { location: 0, manifest: 0, shown: 0 }
  const flow = createAppUpdateFlow({
    enabled: () => true,
    windowLabel: () => 'main',
    invoke: (command, args) =>
      clock.track(
        (async () => {
          if (command === 'plugin:app|version') return '1.0.4'
          if (command === 'open_update_window') {
            requests.shown += 1
            return true
          }
          if (command !== 'check_app_update') return undefined
          requests.manifest += 1
          const manifest = await getJson(args.endpoint)
          if (!manifest || manifest.version === '1.0.4') return null
          return { rid: 1, currentVersion: '1.0.4', version: manifest.version, date: null, body: manifest.notes, rawJson: manifest }
        })(),
      ),
    channel: () => 0,
    listen: async () => () => {},
    emit: async () => {},
    fetch: (url, init) => {
      requests.location += 1
      return clock.track(fetch(url, init))
    },
    now: clock.now,
    setTimeout: clock.setTimeout,
    clearTimeout: clock.clear,
    setInterval: clock.setInterval,
    clearInterval: clock.clear,
    networkStatus: () => 'online',
    watchNetwork: () => () => {},
    locale: () => 'en',
    translate: (key) => key,
    emptyNotesText: () => '',
    isIgnoredAssetsHost: () => false,
    logDiagnostic: () => {},
    reasonCode: () => 'x',
    reportAlert: () => {},
    prepareForExit: async () => {},
    randomUuid: () => null,
  })
  // As the pet page starts it: the assets host without a check of its own, then the schedule.
  flow.setUpdaterAssetsHost(origin, { triggerSilentCheck: false })
  flow.scheduleSilentAppUpdateCheck()
  await clock.advance(hours * 3_600_000)
  flow.stopSilentAppUpdateCheck()
  return requests
}

async function measureBaseline(clock, interval) {
  const requests = { location: 0, manifest: 0 }
  clock.setInterval(() => {
    void clock.track(
      (async () => {
        requests.location += 1
        const location = await (await fetch(`${origin}/app/json-host/latest-global_host.json`)).json()
        requests.manifest += 1
        await getJson(location.url)
      })(),
    )
  }, interval)
  await clock.advance(hours * 3_600_000)
  return requests
}

const perHour = (n) => (n / hours).toFixed(2)
try {
  const { createAppUpdateFlow, SILENT_CHECK_INTERVAL_MS } = await loader.ssrLoadModule('/services/appUpdate/flow.ts')
  const baselineClock = simulatedClock()
  const baseline = await measureBaseline(baselineClock, SILENT_CHECK_INTERVAL_MS)
  const baseWake = baselineClock.counts.fired
  const baseRequests = baseline.location + baseline.manifest
  console.log(`baseline (a bare ${SILENT_CHECK_INTERVAL_MS / 60000}-minute interval, same two requests): ${perHour(baseWake)} wake-ups/h, ${perHour(baseRequests)} requests/h over ${hours} simulated h`)
  for (const [name, release] of [['no newer release', null], ['1.0.5 offered and already shown', '1.0.5']]) {
    const body = release ? { version: release, notes: 'Better pets' } : {}
    await fetch(`${origin}/__standin/update-release`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) })
    const clock = simulatedClock()
    const flow = await measureFlow(createAppUpdateFlow, clock)
    const wake = clock.counts.fired
    const sent = flow.location + flow.manifest
    console.log(
      `silent schedule, ${name}: ${perHour(wake)} wake-ups/h (${(wake / baseWake).toFixed(2)}x baseline), ` +
        `${perHour(sent)} requests/h (${(sent / baseRequests).toFixed(2)}x; location ${flow.location}, manifest ${flow.manifest}), ` +
        `${perHour(clock.counts.armed)} timers armed/h (fetch limits armed and cleared), notices shown ${flow.shown}`,
    )
  }
  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')
  console.log(`load: ${load}; the counts follow the simulated clock, not the machine's speed`)
} finally {
  await loader.close()
  standin.kill()
}
