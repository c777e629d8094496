// Loads every route of the embedded web interface afresh in the pet window of
// a running program, over the web engine's remote-debugging port, and reports
// script errors (uncaught exceptions, unhandled rejections, errors the
// framework logs to the console) and blocked resources (content security
// policy) met while each page mounts.
//   node --experimental-websocket web_smoke.mjs PORT
const ROUTES = ['/', '/panel', '/login', '/update', '/toast', '/oss-notice', '/about', '/installer', '/uninstaller']
const PAGE = 'app://localhost/index.html'
const port = process.argv[2]

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

async function findTarget() {
  const deadline = Date.now() + 30_000
  for (;;) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()
      const page = list.find((t) => t.type === 'page' && t.url.startsWith(PAGE))
      if (page) return page
    } catch {
      // the port is not open yet
    }
    if (Date.now() > deadline) throw new Error(`no page of ${PAGE} on port ${port}`)
    await sleep(200)
  }
}

function connect(target) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(target.webSocketDebuggerUrl)
    let nextId = 1
    const pending = new Map()
    const listeners = new Set()
    const session = {
      send(method, params = {}) {
        const id = nextId++
        socket.send(JSON.stringify({ id, method, params }))
        return new Promise((done, fail) => pending.set(id, { done, fail }))
      },
      on(handler) {
        listeners.add(handler)
        return () => listeners.delete(handler)
      },
      close: () => socket.close(),
    }
    socket.onopen = () => resolve(session)
    socket.onerror = () => reject(new Error('websocket error'))
    socket.onmessage = (message) => {
      const data = JSON.parse(message.data)
      if (data.id !== undefined) {
        const call = pending.get(data.id)
        pending.delete(data.id)
        if (data.error) call?.fail(new Error(data.error.message))
        else call?.done(data.result)
      } else {
        for (const handler of listeners) handler(data)
      }
    }
  })
}

function problemOf(event) {
  if (event.method === 'Runtime.exceptionThrown') {
    const details = event.params.exceptionDetails
    return `script error: ${details.exception?.description ?? details.text}`
  }
  // Vue reports errors of components and hooks on the console instead of throwing them.
  if (event.method === 'Runtime.consoleAPICalled' && event.params.type === 'error') {
    const text = event.params.args.map((arg) => arg.description ?? arg.value ?? '').join(' ')
    return `console error: ${text}`
  }
  if (event.method === 'Log.entryAdded' && event.params.entry.source === 'security') {
    return `blocked: ${event.params.entry.text}`
  }
  return null
}

async function mountedPage(session, route) {
  const deadline = Date.now() + 15_000
  for (;;) {
    const { result } = await session.send('Runtime.evaluate', {
      expression: `(() => {
        const root = document.querySelector('#app')
        if (location.hash !== ${JSON.stringify(`#${route}`)} || !root || !root.firstElementChild) return ''
        return root.querySelector('[data-page]')?.dataset.page ?? 'mounted'
      })()`,
      returnByValue: true,
    })
    if (result.value) return result.value
    if (Date.now() > deadline) return ''
    await sleep(100)
  }
}

const session = await connect(await findTarget())
await session.send('Runtime.enable')
await session.send('Log.enable')
await session.send('Page.enable')

let failed = 0
for (const route of ROUTES) {
  const problems = []
  const stop = session.on((event) => {
    const problem = problemOf(event)
    if (problem) problems.push(problem)
  })
  const loaded = new Promise((resolve) => {
    const off = session.on((event) => {
      if (event.method === 'Page.loadEventFired') {
        off()
        resolve()
      }
    })
  })
  // A hash change alone keeps the document: change it, then load the page afresh.
  await session.send('Runtime.evaluate', { expression: `location.hash = ${JSON.stringify(`#${route}`)}; location.reload()` })
  await loaded
  const page = await mountedPage(session, route)
  // Start-up work runs on after the mount (listeners, first requests).
  await sleep(1500)
  stop()
  if (!page) problems.push('nothing mounted within 15 s')
  if (problems.length === 0) {
    console.log(`ok ${route} (${page})`)
  } else {
    failed++
    console.log(`FAIL ${route}: ${problems.join(' | ')}`)
  }
}
session.close()
process.exit(failed === 0 ? 0 : 1)
