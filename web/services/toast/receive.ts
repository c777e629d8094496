// Receiving a relayed toast: each token is shown once and acknowledged every
// time it arrives, so that the sender stops repeating it.

import { TOAST_ACK_EVENT, TOAST_FALLBACK_DURATION_MS, hasText, ignore, isObject, presentHere, type ToastRelayState } from './relay'

/** Keeps a shown token until its toast is long gone. */
export function remember(relay: ToastRelayState, token: string, delay: number): void {
  if (!token) return
  relay.recentTokens.add(token)
  setTimeout(() => relay.recentTokens.delete(token), Math.max(delay, TOAST_FALLBACK_DURATION_MS) + 500)
}

function acknowledge(relay: ToastRelayState, token: string): void {
  if (token) relay.deps.bridge().emit(TOAST_ACK_EVENT, { token }).catch(ignore)
}

export function handleToastPayload(relay: ToastRelayState, payload: unknown): void {
  if (!isObject(payload) || typeof payload.message !== 'string' || !hasText(payload.message)) return
  const token = typeof payload.token === 'string' ? payload.token : ''
  const delay = Number(payload.delay)
  const duration = Number.isFinite(delay) && delay > 0 ? delay : TOAST_FALLBACK_DURATION_MS
  if (token && relay.recentTokens.has(token)) {
    acknowledge(relay, token)
    return
  }
  remember(relay, token, duration)
  presentHere(relay, payload.message, duration)
  acknowledge(relay, token)
}
