// What makes a running program draw while nobody touches it: over SECONDS,
// the pages' running CSS animations and transitions, then a trace of the web
// engine's drawing (frames, paints, commits, timers: how many of each, per
// process, and their time).
//   node --experimental-websocket tools/pet_frames.mjs PORT [SECONDS] [URL_PART]
// URL_PART picks the page the trace is started from (default: the pet page).
import { session } from './cdp_session.mjs'
const [port, secondsText = '20', match = 'app://localhost/index.html'] = process.argv.slice(2)
const seconds = Number(secondsText)

const ANIMATIONS = `JSON.stringify(document.getAnimations().filter((a) => a.playState === 'running').map((a) => {
  const el = a.effect && a.effect.target
  const name = a.animationName || a.transitionProperty || a.constructor.name
  return name + ' on ' + (el ? el.tagName.toLowerCase() + '.' + String(el.className).trim().replace(/\\s+/g, '.') : '?')
}))`

const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()
const pages = list.filter((t) => t.type === 'page')
for (const target of pages) {
  const s = session(target)
  const running = JSON.parse((await s.send('Runtime.evaluate', { expression: ANIMATIONS, returnByValue: true })).result.value)
  const hidden = (await s.send('Runtime.evaluate', { expression: 'document.visibilityState', returnByValue: true })).result.value
  console.log(`${target.url} (${hidden}): ${running.length} running animations${running.length ? ': ' + running.join(', ') : ''}`)
  s.close()
}

const target = pages.find((t) => t.url.includes(match))
if (!target) throw new Error(`no page matching ${match}`)
const s = session(target)
const events = []
s.on('Tracing.dataCollected', (params) => events.push(...params.value))
const complete = new Promise((resolve) => s.on('Tracing.tracingComplete', resolve))
await s.send('Tracing.start', {
  transferMode: 'ReportEvents',
  traceConfig: {
    includedCategories: ['disabled-by-default-devtools.timeline.frame', 'disabled-by-default-devtools.timeline', 'viz', 'cc', 'toplevel'],
  },
})
await new Promise((resolve) => setTimeout(resolve, seconds * 1000))
await s.send('Tracing.end')
await complete
s.close()

const names = new Map()
const processes = new Map()
for (const event of events) {
  if (event.ph === 'M' && event.name === 'process_name') processes.set(event.pid, event.args.name)
}
for (const event of events) {
  if (event.ph === 'M') continue
  const key = `${event.name} [${processes.get(event.pid) ?? event.pid}]`
  const entry = names.get(key) ?? { count: 0, dur: 0 }
  entry.count += 1
  entry.dur += event.dur ?? 0
  names.set(key, entry)
}
const interesting = /DrawFrame|BeginFrame|Commit|Draw|Paint|Raster|Submit|SwapBuffers|Animation|TimerFire|FireAnimationFrame|UpdateLayer|Layout|RecalculateStyles/
console.log(`trace over ${seconds} s, ${events.length} events:`)
for (const [key, { count, dur }] of [...names.entries()].filter(([k]) => interesting.test(k)).sort((a, b) => b[1].dur - a[1].dur).slice(0, 40)) {
  console.log(`  ${String(count).padStart(6)} x ${key}  ${(dur / 1000).toFixed(1)} ms  (${(count / seconds).toFixed(2)}/s)`)
}
