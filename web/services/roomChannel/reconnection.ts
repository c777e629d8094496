// The channel's own reconnection: one backoff timer at a time (5, 10, 20, 40,
// 60, then 120 s), none while the network is known to be down, logged out or
// after a disconnect that was ours; each failed attempt is logged, the first
// one of an outage also counted.

import { loggedIn, type RoomChannel } from './channel'

export const RECONNECT_DELAYS_MS = [5000, 10_000, 20_000, 40_000, 60_000, 120_000] as const

/** A restore the backoff timer started names its attempt so. */
export const isBackoffReason = (reason: string) => reason.startsWith('reconnect-timer#')

const statusAllowsTimer = (channel: RoomChannel) => ['online', 'unknown'].includes(channel.deps.networkStatus())

export function cancelBackoff(channel: RoomChannel): void {
  const backoff = channel.backoff
  if (!backoff) return
  clearTimeout(backoff.timer)
  backoff.resolve()
  channel.backoff = null
}

export function reportReconnectFailure(channel: RoomChannel, reasonCode: string): void {
  const deps = channel.deps
  deps.logDiagnostic(
    'SOCKET',
    'reconnect_failed',
    {
      attempt: channel.attempts,
      reason_code: reasonCode,
      next_delay_ms: statusAllowsTimer(channel) ? RECONNECT_DELAYS_MS[Math.min(channel.attempts, 5)] : undefined,
      network_status: deps.networkStatus(),
    },
    'warn',
  )
  if (!channel.reconnectAlertCounted) {
    channel.reconnectAlertCounted = true
    deps.reportAlert('room:reconnect_failed')
  }
}

/** Starts the backoff timer unless one runs (then its promise) or nothing may reconnect now. */
export function scheduleReconnect(channel: RoomChannel, reason: string): Promise<void> {
  const deps = channel.deps
  if (channel.suppressed || reason === 'io client disconnect' || !loggedIn(channel) || deps.token() === '') return Promise.resolve()
  if (['offline', 'reconnecting', 'degraded'].includes(deps.networkStatus())) return Promise.resolve()
  if (channel.backoff) return channel.backoff.promise
  const delay = RECONNECT_DELAYS_MS[Math.min(channel.attempts, 5)]!
  let resolve!: () => void
  const promise = new Promise<void>((done) => (resolve = done))
  const timer = setTimeout(() => {
    channel.backoff = null
    resolve()
    if (channel.suppressed || !loggedIn(channel) || deps.token() === '' || !statusAllowsTimer(channel)) return
    channel.attempts += 1
    channel.steps.connectAndRestore(channel, `reconnect-timer#${channel.attempts}`).catch(() => {
      reportReconnectFailure(channel, 'unexpected_error')
      void scheduleReconnect(channel, 'unexpected_error')
    })
  }, delay)
  channel.backoff = { timer, resolve, promise }
  return promise
}
