// The toast window as the last host: shown on demand, asked (pinged) whether
// it is ready, and sent the toast until it acknowledges it.

import type { UnlistenFn } from '../../shell/bridge'
import { windowCommands } from '../../shell/commands/windows'
import { emitUntilAck } from './emitUntilAck'
import {
  DELIVERY_FAILED,
  TOAST_OVERLAY_EVENT,
  TOAST_OVERLAY_TIMEOUT_MS,
  TOAST_PING_EVENT,
  TOAST_READY_EVENT,
  ignore,
  type ToastPayload,
  type ToastRelayState,
} from './relay'

/** The toast window says it is ready (at its start and to every ping). */
export function announce(relay: ToastRelayState): void {
  relay.overlayReady = true
  relay.deps.bridge().emit(TOAST_READY_EVENT).catch(ignore)
}

/** Shows the toast window; a failure is counted and delivery goes on. */
export async function showOverlayWindow(relay: ToastRelayState): Promise<void> {
  try {
    await windowCommands.showToastOverlay(relay.deps.bridge())
  } catch (error) {
    console.warn('[toast] show_toast_overlay failed', error)
    relay.deps.reportAlert(DELIVERY_FAILED)
  }
}

export function waitForToastOverlayReady(relay: ToastRelayState, timeoutMs: number = TOAST_OVERLAY_TIMEOUT_MS): Promise<boolean> {
  if (relay.overlayReady) return Promise.resolve(true)
  return new Promise<boolean>((resolve) => {
    const bridge = relay.deps.bridge()
    let ended = false
    let unlisten: UnlistenFn | null = null
    const end = (ready: boolean) => {
      if (ended) return
      ended = true
      clearTimeout(timer)
      unlisten?.()
      resolve(ready)
    }
    const timer = setTimeout(() => end(false), timeoutMs)
    bridge
      .listen(TOAST_READY_EVENT, () => {
        relay.overlayReady = true
        end(true)
      })
      .then((stop) => {
        unlisten = stop
        if (ended) {
          stop()
          return
        }
        if (relay.overlayReady) {
          end(true)
          return
        }
        bridge.emit(TOAST_PING_EVENT).catch(ignore)
      }, ignore)
  })
}

/** One round to the toast window: show it, wait for its readiness, send until acknowledged. */
export async function roundToOverlay(relay: ToastRelayState, payload: ToastPayload): Promise<boolean> {
  await showOverlayWindow(relay)
  if (!relay.overlayReady) {
    relay.deps.bridge().emit(TOAST_PING_EVENT).catch(ignore)
    await waitForToastOverlayReady(relay, TOAST_OVERLAY_TIMEOUT_MS)
  }
  return emitUntilAck(relay, TOAST_OVERLAY_EVENT, payload, TOAST_OVERLAY_TIMEOUT_MS)
}
