// Switches the interface language of a running program the way the settings
// tab does (the "plim-settings-locale" broadcast from one window) and checks
// that every open page of the program now translates in the new language.
//   node --experimental-websocket locale_switch.mjs PORT PHASE [LOCALE]
// PHASE "before": prints the pages and their texts; "switch": broadcasts
// LOCALE from the panel window, where the settings tab is, and waits until
// every page follows; "toast":
// shows the page's translation of a text as a toast from the pet window.
const [port, phase, locale = 'de'] = process.argv.slice(2)
const PAGE = 'app://localhost/index.html'
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

async function pages() {
  const deadline = Date.now() + 30_000
  for (;;) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()
      const found = list.filter((t) => t.type === 'page' && t.url.startsWith(PAGE))
      if (found.length > 0) return found
    } catch {
      // the port is not open yet
    }
    if (Date.now() > deadline) throw new Error(`no page of ${PAGE} on port ${port}`)
    await sleep(200)
  }
}

function evaluate(target, expression) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(target.webSocketDebuggerUrl)
    const timer = setTimeout(() => reject(new Error('evaluation timed out')), 15_000)
    socket.onopen = () =>
      socket.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, awaitPromise: true, returnByValue: true } }))
    socket.onmessage = (message) => {
      const reply = JSON.parse(message.data)
      if (reply.id !== 1) return
      clearTimeout(timer)
      socket.close()
      const details = reply.result?.exceptionDetails
      if (reply.error) reject(new Error(reply.error.message))
      else if (details) reject(new Error(details.exception?.description ?? details.text))
      else resolve(reply.result.result.value)
    }
    socket.onerror = () => reject(new Error('websocket error'))
  })
}

// The mounted application's translation, as its components see it.
const TEXTS = `(() => {
  const app = document.querySelector('#app')?.__vue_app__
  const { $i18n, $t } = app?.config.globalProperties ?? {}
  if (!$i18n || typeof $t !== 'function') return null
  return { label: window.__NOLU_IPC__?.label ?? '', locale: String($i18n.locale), title: $t('nav_setting'), menu: $t('native_menu_quit') }
})()`

async function texts() {
  const result = []
  for (const target of await pages()) {
    const value = await evaluate(target, TEXTS).catch(() => null)
    if (value) result.push({ url: target.url, ...value })
  }
  return result
}

async function pageOf(label) {
  for (const target of await pages()) {
    if ((await evaluate(target, "window.__NOLU_IPC__?.label ?? ''").catch(() => '')) === label) return target
  }
  throw new Error(`no page of the window ${label}`)
}

if (phase === 'before') {
  const found = await texts()
  console.log(JSON.stringify(found))
  if (found.length === 0) process.exit(1)
} else if (phase === 'switch') {
  const panel = await pageOf('panel')
  await evaluate(panel, `window.__NOLU_IPC__.invoke('plugin:event|emit', { event: 'plim-settings-locale', payload: { locale: ${JSON.stringify(locale)} } })`)
  const deadline = Date.now() + 15_000
  let found = []
  for (;;) {
    found = await texts()
    if (found.length > 0 && found.every((page) => page.locale === locale)) break
    if (Date.now() > deadline) {
      console.log(JSON.stringify(found))
      console.error(`not every page switched to ${locale}`)
      process.exit(1)
    }
    await sleep(200)
  }
  console.log(JSON.stringify(found))
} else if (phase === 'toast') {
  const main = await pageOf('main')
  const message = await evaluate(main, `${TEXTS}.title`)
  await evaluate(
    main,
    `window.__NOLU_IPC__.emit('plim-toast-overlay', { message: ${JSON.stringify(message)}, delay: 5000, token: 'e2e-' + Date.now() })`,
  )
  console.log(JSON.stringify(message))
} else {
  console.error(`unknown phase ${phase}`)
  process.exit(2)
}
