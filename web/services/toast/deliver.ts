// Showing a toast where it can be seen: in the asking window when that is a
// visible local host or the toast window, else relayed to a visible local
// host, else to the toast window (a second round from showing it onwards).

import { DEFAULT_TOAST_DURATION_MS } from './presenter'
import { emitUntilAck } from './emitUntilAck'
import { roundToOverlay } from './overlay'
import { remember } from './receive'
import {
  DELIVERY_FAILED,
  LOCAL_TOAST_HOST_LABELS,
  TOAST_ACK_TIMEOUT_MS,
  TOAST_EVENT,
  TOAST_WINDOW_LABEL,
  hasText,
  isWindowVisible,
  presentHere,
  type ToastPayload,
  type ToastRelayState,
} from './relay'

/** The time in ms, a hyphen and up to 7 random base-36 characters. */
export function newToastToken(): string {
  return `${Date.now()}-${Math.random().toString(36).slice(2, 9)}`
}

async function deliver(relay: ToastRelayState, text: string, durationMs: number, token: string): Promise<void> {
  const deps = relay.deps
  try {
    const bridge = deps.bridge()
    if (!bridge.available) {
      // A plain browser has no other window to relay to.
      deps.present(text, durationMs)
      return
    }
    const label = await bridge.windowLabel()
    if (label === TOAST_WINDOW_LABEL || (LOCAL_TOAST_HOST_LABELS.includes(label) && (await isWindowVisible(relay)))) {
      remember(relay, token, durationMs)
      presentHere(relay, text, durationMs)
      return
    }
    const payload: ToastPayload = { message: text, delay: durationMs, token }
    if (await emitUntilAck(relay, TOAST_EVENT, payload, TOAST_ACK_TIMEOUT_MS)) return
    if (await roundToOverlay(relay, payload)) return
    // The toast window did not answer: a second round from showing it onwards.
    relay.overlayReady = false
    if (await roundToOverlay(relay, payload)) return
    console.warn('[toast] overlay deliver failed', text)
    deps.reportAlert(DELIVERY_FAILED)
  } catch (error) {
    console.warn('[toast] deliver failed', error)
    deps.reportAlert(DELIVERY_FAILED)
  }
}

/** Returns at once; delivery runs in the background. A literal backslash and n is a line break. */
export function showToast(relay: ToastRelayState, message?: unknown, durationMs: number = DEFAULT_TOAST_DURATION_MS): void {
  const text = (message === undefined || message === null ? '' : String(message)).replace(/\\n/g, '\n')
  if (!hasText(text)) return
  const token = newToastToken()
  if (relay.deps.bridge().currentWindowLabel() === TOAST_WINDOW_LABEL) {
    remember(relay, token, durationMs)
    relay.overlayDrawing.present(text, durationMs)
    return
  }
  void deliver(relay, text, durationMs, token)
}

/** Shows a toast above `anchor` in this window only. */
export function showPetToast(relay: ToastRelayState, message: string, anchor: Element | null, durationMs: number = DEFAULT_TOAST_DURATION_MS): void {
  if (typeof message !== 'string' || !hasText(message)) return
  relay.deps.present(message, durationMs, anchor)
}
