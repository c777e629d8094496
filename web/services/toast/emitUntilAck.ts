// Sending a toast across windows: the event goes out every 40 ms until the
// showing window acknowledges its token or the time is up.

import type { UnlistenFn } from '../../shell/bridge'
import { TOAST_ACK_EVENT, TOAST_EMIT_RETRY_MS, isObject, sleep, type ToastPayload, type ToastRelayState } from './relay'

/** True when a window acknowledged the toast within `timeoutMs`. */
export const emitUntilAck = (relay: ToastRelayState, event: string, payload: ToastPayload, timeoutMs: number): Promise<boolean> =>
  new Promise<boolean>((resolve) => {
    const bridge = relay.deps.bridge()
    let ended = false
    let unlisten: UnlistenFn | null = null
    const end = (acknowledged: boolean) => {
      if (ended) return
      ended = true
      clearTimeout(timer)
      unlisten?.()
      resolve(acknowledged)
    }
    const timer = setTimeout(() => end(false), timeoutMs)
    bridge
      .listen(TOAST_ACK_EVENT, (e) => {
        if (isObject(e.payload) && e.payload.token === payload.token) end(true)
      })
      .then(
        async (stop) => {
          unlisten = stop
          if (ended) {
            stop()
            return
          }
          const deadline = relay.deps.now() + timeoutMs
          while (!ended && relay.deps.now() < deadline) {
            try {
              await bridge.emit(event, payload)
            } catch {
              end(false)
              return
            }
            await sleep(TOAST_EMIT_RETRY_MS)
          }
          end(false)
        },
        () => end(false),
      )
  })
