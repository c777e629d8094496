// A raw CDP session over a target's WebSocket (Node 20 needs
// --experimental-websocket), for the measuring scripts: send(method, params)
// answers with the result, on(event, listener) hears the target's events.
export function session(target) {
  const socket = new WebSocket(target.webSocketDebuggerUrl)
  let next = 0
  const waiting = new Map()
  const listeners = new Map()
  socket.onmessage = (message) => {
    const reply = JSON.parse(message.data)
    if (reply.method) {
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
