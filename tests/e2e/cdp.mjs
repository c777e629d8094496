// Drives the pages of a running program over the web engine's remote-debugging
// port (a raw CDP WebSocket; Node 20 needs --experimental-websocket).
//   node --experimental-websocket cdp.mjs PORT URL_PART 'EXPRESSION'
// Waits up to 30 s for a page whose URL contains URL_PART (or, after a leading "=", equals it once an empty "#/" route is dropped), evaluates the
// expression there (awaiting a promise) and prints the JSON result. Exit 1 on
// an exception, printing its text.
//   node --experimental-websocket cdp.mjs PORT URL_PART 'EXPRESSION' --no-reply
// sends the expression and ends at its reply, at the page's going or after
// 5 s, printing nothing: for what ends the program, whose reply may never
// come (a click that closes it).
const [port, match, expression, mode] = process.argv.slice(2)
const noReply = mode === '--no-reply'
const deadline = Date.now() + 30000

async function findTarget() {
  for (;;) {
    try {
      // A program whose main thread hangs accepts the request and never answers it.
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`, { signal: AbortSignal.timeout(5000) })).json()
      const page = list.find((t) => t.type === 'page' && (match.startsWith('=') ? t.url.replace(/#\/?$/, '') === match.slice(1) : t.url.includes(match)))
      if (page) return page
    } catch (error) {
      // the port is not open yet
    }
    if (Date.now() > deadline) throw new Error(`no page matching ${match} on port ${port} (or the program does not answer)`)
    await new Promise((resolve) => setTimeout(resolve, 200))
  }
}

function evaluate(target, source) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(target.webSocketDebuggerUrl)
    const timer = setTimeout(() => reject(new Error('evaluation timed out')), 30000)
    socket.onopen = () => {
      socket.send(
        JSON.stringify({
          id: 1,
          method: 'Runtime.evaluate',
          params: { expression: source, awaitPromise: true, returnByValue: true },
        }),
      )
      if (!noReply) return
      // Done at the reply, the program's going or after 5 s, whichever is first.
      clearTimeout(timer)
      const done = () => resolve(undefined)
      setTimeout(() => (socket.close(), done()), 5000)
      socket.onclose = done
      socket.onerror = done
    }
    socket.onmessage = (message) => {
      const reply = JSON.parse(message.data)
      if (reply.id !== 1) return
      clearTimeout(timer)
      socket.close()
      if (reply.error) reject(new Error(reply.error.message))
      else if (reply.result.exceptionDetails) {
        const details = reply.result.exceptionDetails
        reject(new Error(details.exception?.value ?? details.exception?.description ?? details.text))
      } else resolve(reply.result.result.value)
    }
    socket.onerror = () => reject(new Error('websocket error'))
  })
}

try {
  const target = await findTarget()
  const value = await evaluate(target, expression)
  if (!noReply) console.log(JSON.stringify(value ?? null))
  process.exit(0)
} catch (error) {
  console.log(String(error.message ?? error))
  process.exit(1)
}
