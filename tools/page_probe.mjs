// What a measuring script reads of one page over the remote-debugging port:
//   node --experimental-websocket tools/page_probe.mjs PORT URL counters
//     prints "HEAP_MIB NODES LISTENERS" after a forced garbage collection: the
//     used JS heap, the live DOM nodes and the live JS event listeners of the
//     page's renderer (what is attached now, not what was ever added);
//   ... PORT URL heap FILE      writes a heap snapshot (after a collection);
//   ... PORT URL profile SECONDS FILE
//     writes a CPU profile over SECONDS and prints the functions that took most.
// URL is the page's whole address; an empty "#/" route is dropped, so that the
// pet page is not taken for another window on the same document.
import { writeFileSync } from 'node:fs'
import { pageTargets, session } from './cdp_session.mjs'

const [port, url, command, ...rest] = process.argv.slice(2)
const target = (await pageTargets(port)).find((page) => page.url.replace(/#\/?$/, '') === url)
if (!target) {
  console.error(`no page ${url} on port ${port}`)
  process.exit(1)
}
const chunks = []
const s = session(target, (method, params) => method === 'HeapProfiler.addHeapSnapshotChunk' && chunks.push(params.chunk))

async function collect() {
  await s.send('HeapProfiler.enable')
  await s.send('HeapProfiler.collectGarbage')
  await s.send('HeapProfiler.collectGarbage')
}

/** Self time per function, the largest first, as "percent name file:line". */
export function topFunctions(profile, count) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]))
  const self = new Map()
  profile.samples.forEach((id, k) => {
    const frame = byId.get(id).callFrame
    const name = `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop()}:${frame.lineNumber + 1}`
    self.set(name, (self.get(name) ?? 0) + (profile.timeDeltas[k] ?? 0))
  })
  const total = [...self.values()].reduce((sum, t) => sum + t, 0) || 1
  return [...self.entries()]
    .filter(([name]) => !name.startsWith('(idle)'))
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([name, t]) => `${((100 * t) / total).toFixed(1)}% ${name}`)
}

if (command === 'counters') {
  await collect()
  const heap = await s.send('Runtime.getHeapUsage')
  const dom = await s.send('Memory.getDOMCounters')
  console.log(`${(heap.usedSize / 1048576).toFixed(2)} ${dom.nodes} ${dom.jsEventListeners}`)
} else if (command === 'heap') {
  await collect()
  await s.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false })
  writeFileSync(rest[0], chunks.join(''))
} else if (command === 'profile') {
  await s.send('Profiler.enable')
  await s.send('Profiler.setSamplingInterval', { interval: 500 })
  await s.send('Profiler.start')
  await new Promise((resolve) => setTimeout(resolve, Number(rest[0]) * 1000))
  const { profile } = await s.send('Profiler.stop')
  writeFileSync(rest[1], JSON.stringify(profile))
  for (const line of topFunctions(profile, 12)) console.log(line)
} else {
  console.error('page_probe: counters | heap FILE | profile SECONDS FILE')
  process.exit(2)
}
s.close()
process.exit(0)
