// A raw CDP session on one page of a running program's remote-debugging port
// (Node 20 needs --experimental-websocket), for the measuring scripts:
// send(method, params) resolves with the result; events go to the optional
// listener and to those on(event, listener) adds.
export function session(target, onEvent = () => {}) {
  const socket = new WebSocket(target.webSocketDebuggerUrl)
  let next = 0
  const waiting = new Map()
  const listeners = new Map()
  socket.onmessage = (message) => {
    const reply = JSON.parse(message.data)
    if (reply.method) {
      onEvent(reply.method, reply.params)
      for (const listener of listeners.get(reply.method) ?? []) listener(reply.params)
      return
    }
    const pending = waiting.get(reply.id)
    if (!pending) return
    waiting.delete(reply.id)
    if (reply.error) pending.reject(new Error(reply.error.message))
    else pending.resolve(reply.result)
  }
  const opened = new Promise((resolve, reject) => {
    socket.onopen = resolve
    socket.onerror = () => reject(new Error(`websocket error on ${target.url}`))
  })
  return {
    async send(method, params = {}) {
      await opened
      const id = ++next
      socket.send(JSON.stringify({ id, method, params }))
      return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }))
    },
    on(method, listener) {
      listeners.set(method, [...(listeners.get(method) ?? []), listener])
    },
    close: () => socket.close(),
  }
}

/** The page targets of the port. */
export async function pageTargets(port) {
  return (await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()).filter((target) => target.type === 'page')
}
