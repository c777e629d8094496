// One measured stretch of tools/measure_input.sh: runs COMMAND (the key
// injector, or `sleep` for an idle stretch) and prints what the program whose
// tree starts at PID spent meanwhile, as one JSON line:
//   {seconds, cpu: {total, byProcess: {name: percent of one core}},
//    pages: {route: {busyMs, scriptMs, styleCount, layoutCount, sharesMeasuredRenderer}},
//    countWrites, sent}
// Renderers are named by the page they draw (found by making each page busy
// for a moment before the stretch); the pages' figures are the web engine's
// own counters over the stretch. With --count SELECTOR the text changes of
// that element of the page at PAGE_URL are counted (how often the figure was
// drawn anew); `sent` is the command's output, one line per key it sent.
//   node --experimental-websocket tools/input_burst.mjs PORT PID PAGE_URL [--count SELECTOR] -- COMMAND...
import { spawn } from 'node:child_process'
import { readdirSync, readFileSync } from 'node:fs'
import { pageTargets, session } from './cdp_session.mjs'

const args = process.argv.slice(2)
const split = args.indexOf('--')
const [port, rootPid, pageUrl, ...options] = args.slice(0, split)
const command = args.slice(split + 1)
const countSelector = options[0] === '--count' ? options[1] : null
const hz = 100 // USER_HZ on Linux

const routeOf = (url) => url.replace(/^app:\/\/localhost\/index\.html/, '').replace(/^#\/?$/, '#/') || url
const sameUrl = (url) => url.replace(/#\/?$/, '') === pageUrl

function ticks(pid) {
  try {
    const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')
    return Number(fields[11]) + Number(fields[12])
  } catch {
    return null
  }
}

function treePids(pid) {
  const pids = [String(pid)]
  let children = ''
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) children += ' ' + readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8')
  } catch {
    return pids
  }
  for (const child of children.trim().split(/\s+/).filter(Boolean)) pids.push(...treePids(child))
  return pids
}

const pids = treePids(rootPid)
const targets = await pageTargets(port)
const sessions = targets.map((target) => ({ target, s: session(target) }))
const evaluate = (s, expression) =>
  s.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true }).then((r) => r.result.value)

// Each page's renderer: the process that works while its page spins for 400 ms.
// Pages may share one; it is then named by all of them.
const names = new Map(pids.map((p, i) => [p, i === 0 ? 'main' : 'other']))
const rendererOf = new Map() // route -> pid
for (const { target, s } of sessions) {
  const before = new Map(pids.map((p) => [p, ticks(p)]))
  await evaluate(s, '(() => { const t0 = performance.now(); while (performance.now() - t0 < 400); return true })()')
  const [hottest] = pids.slice(1).sort((a, b) => ticks(b) - before.get(b) - (ticks(a) - before.get(a)))
  if (!hottest || ticks(hottest) - before.get(hottest) < 10) continue
  const route = routeOf(target.url)
  rendererOf.set(route, hottest)
  const named = names.get(hottest)
  names.set(hottest, named.startsWith('renderer ') ? `${named}+${route}` : `renderer ${route}`)
}

async function metrics() {
  const all = {}
  for (const { target, s } of sessions) {
    const { metrics: list } = await s.send('Performance.getMetrics')
    all[routeOf(target.url)] = Object.fromEntries(list.map((m) => [m.name, m.value]))
  }
  return all
}
for (const { s } of sessions) await s.send('Performance.enable', { timeDomain: 'threadTicks' })
const measured = sessions.find(({ target }) => sameUrl(target.url))
const measuredRoute = measured ? routeOf(measured.target.url) : null
if (countSelector && measured) {
  await evaluate(
    measured.s,
    `window.__countWrites = 0
     new MutationObserver(() => window.__countWrites++).observe(document.querySelector(${JSON.stringify(countSelector)}), { subtree: true, childList: true, characterData: true })
     true`,
  )
}

const ticksBefore = new Map(pids.map((p) => [p, ticks(p)]))
const metricsBefore = await metrics()
const started = process.hrtime.bigint()
const sent = await new Promise((resolve, reject) => {
  const child = spawn(command[0], command.slice(1), { stdio: ['ignore', 'pipe', 'inherit'] })
  let out = ''
  child.stdout.on('data', (chunk) => (out += chunk))
  child.on('error', reject)
  child.on('exit', (code) => (code === 0 ? resolve(out) : reject(new Error(`${command[0]} ended with ${code}`))))
})
await new Promise((resolve) => setTimeout(resolve, 500)) // the last keys' work
const seconds = Number(process.hrtime.bigint() - started) / 1e9
const ticksAfter = new Map(pids.map((p) => [p, ticks(p)]))
const metricsAfter = await metrics()

const percent = (t) => Math.round((1000 * t) / hz / seconds) / 10
const byProcess = {}
let total = 0
for (const p of pids) {
  const spent = (ticksAfter.get(p) ?? ticksBefore.get(p)) - ticksBefore.get(p)
  total += spent
  const name = names.get(p)
  byProcess[name] = Math.round(10 * ((byProcess[name] ?? 0) + percent(spent))) / 10
}
const pages = {}
for (const route of Object.keys(metricsAfter)) {
  const a = metricsAfter[route]
  const b = metricsBefore[route] ?? {}
  const delta = (name) => (a[name] ?? 0) - (b[name] ?? 0)
  pages[route] = {
    busyMs: Math.round(1000 * delta('TaskDuration')),
    scriptMs: Math.round(1000 * delta('ScriptDuration')),
    styleCount: delta('RecalcStyleCount'),
    layoutCount: delta('LayoutCount'),
    // Busy time counts the renderer's main thread, which such pages share.
    sharesMeasuredRenderer: measuredRoute !== route && rendererOf.has(route) && rendererOf.get(route) === rendererOf.get(measuredRoute),
  }
}
const countWrites = countSelector && measured ? await evaluate(measured.s, 'window.__countWrites') : null
for (const { s } of sessions) s.close()
console.log(
  JSON.stringify({ seconds: Math.round(seconds * 100) / 100, cpu: { total: percent(total), byProcess }, pages, countWrites, sent: sent.trim().split('\n').filter(Boolean).map(Number) }),
)
process.exit(0)
