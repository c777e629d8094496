// Where a running program's idle time goes, page by page, over the web
// engine's remote-debugging port: the growth of each page's task, script,
// layout and style counters and its timers fired over SECONDS, then the
// functions its JS profile saw most.
//   node --experimental-websocket tools/footprint_census.mjs PORT [SECONDS]
import { pageTargets, session } from './cdp_session.mjs'

const [port, secondsText = '20'] = process.argv.slice(2)
const seconds = Number(secondsText)

// Counts timer callbacks and frames without changing what the page does.
const CENSUS = `(() => {
  if (window.__footprintCensus) return true
  const census = { timeouts: 0, intervals: 0, frames: 0, sites: {} }
  window.__footprintCensus = census
  const site = () => (new Error().stack || '').split('\\n').slice(3, 4).join('').trim()
  const wrap = (name, kind) => {
    const original = window[name]
    window[name] = function (callback, ...rest) {
      if (typeof callback !== 'function') return original.call(window, callback, ...rest)
      const where = site()
      return original.call(window, function (...args) {
        census[kind] += 1
        census.sites[where] = (census.sites[where] || 0) + 1
        return callback.apply(this, args)
      }, ...rest)
    }
  }
  wrap('setTimeout', 'timeouts')
  wrap('setInterval', 'intervals')
  wrap('requestAnimationFrame', 'frames')
  return true
})()`

const metricsOf = async (s) =>
  Object.fromEntries((await s.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]))

const pages = await pageTargets(port)
const sessions = pages.map((target) => ({ target, s: session(target) }))
await Promise.all(
  sessions.map(async (entry) => {
    await entry.s.send('Performance.enable')
    await entry.s.send('Runtime.evaluate', { expression: CENSUS })
    await entry.s.send('Profiler.enable')
    await entry.s.send('Profiler.setSamplingInterval', { interval: 500 })
    await entry.s.send('Profiler.start')
    entry.before = await metricsOf(entry.s)
    entry.censusBefore = (await entry.s.send('Runtime.evaluate', { expression: 'JSON.stringify(window.__footprintCensus)', returnByValue: true })).result.value
  }),
)
await new Promise((resolve) => setTimeout(resolve, seconds * 1000))
for (const entry of sessions) {
  const after = await metricsOf(entry.s)
  const profile = (await entry.s.send('Profiler.stop')).profile
  const census = JSON.parse(
    (await entry.s.send('Runtime.evaluate', { expression: 'JSON.stringify(window.__footprintCensus)', returnByValue: true })).result.value,
  )
  const before = JSON.parse(entry.censusBefore)
  const delta = (name) => (after[name] ?? 0) - (entry.before[name] ?? 0)
  console.log(
    `${entry.target.url}: tasks ${(delta('TaskDuration') * 1000).toFixed(1)} ms, script ${(delta('ScriptDuration') * 1000).toFixed(1)} ms, ` +
      `layouts ${delta('LayoutCount')}, style recalcs ${delta('RecalcStyleCount')}, ` +
      `timeouts ${census.timeouts - before.timeouts}, intervals ${census.intervals - before.intervals}, frames ${census.frames - before.frames}`,
  )
  const sites = Object.entries(census.sites)
    .map(([where, n]) => [where, n - (before.sites[where] ?? 0)])
    .filter(([, n]) => n > 0)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 5)
  for (const [where, n] of sites) console.log(`    ${n} x ${where}`)
  const self = new Map()
  const byId = new Map(profile.nodes.map((node) => [node.id, node]))
  for (const id of profile.samples ?? []) {
    const frame = byId.get(id).callFrame
    const name = `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop()}:${frame.lineNumber}`
    self.set(name, (self.get(name) ?? 0) + 1)
  }
  const busy = [...self.entries()].filter(([name]) => !name.startsWith('(idle)') && !name.startsWith('(program)'))
  busy.sort((a, b) => b[1] - a[1])
  for (const [name, n] of busy.slice(0, 4)) console.log(`    profile ${n} samples: ${name}`)
  entry.s.close()
}
