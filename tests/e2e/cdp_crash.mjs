// Ends the render process of a page of a running program (CDP Page.crash).
//   node --experimental-websocket cdp_crash.mjs PORT URL_PART
// URL_PART as for cdp.mjs: contained in the URL, or after a leading "=" equal
// to it once an empty "#/" route is dropped.
const [port, match] = process.argv.slice(2)
const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()
const page = list.find((t) => t.type === 'page' && (match.startsWith('=') ? t.url.replace(/#\/?$/, '') === match.slice(1) : t.url.includes(match)))
if (!page) {
  console.log(`no page matching ${match}`)
  process.exit(1)
}
const socket = new WebSocket(page.webSocketDebuggerUrl)
socket.onopen = () => socket.send(JSON.stringify({ id: 1, method: 'Page.crash' }))
// The page dies without answering: the socket closing is the answer.
socket.onclose = () => process.exit(0)
setTimeout(() => process.exit(0), 3000)
