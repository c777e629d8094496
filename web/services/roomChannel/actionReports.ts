// How a room action (create, join, leave) that failed is told: the
// diagnostic line, the tracking event and, when the socket is down before
// it starts, the toast and the failure counter.

import type { RoomChannel } from './channel'

export type RoomAction = 'create' | 'join' | 'leave'

export function actionFailed(channel: RoomChannel, action: string, stage: string, reasonCode: string, level: 'warn' | 'error', ackCode?: number): void {
  const fields: Record<string, string | number> = { action, stage, reason_code: reasonCode }
  if (ackCode !== undefined) fields.ack_code = ackCode
  channel.deps.logDiagnostic('ROOM', 'action_failed', fields, level)
}

export function trackFail(channel: RoomChannel, action: RoomAction, code: string): void {
  if (code !== '') channel.deps.tracking.fail(action, code)
}

/** An action needs the socket: without it the user hears so and nothing is sent. */
export function requireConnected(channel: RoomChannel, action: RoomAction): boolean {
  const deps = channel.deps
  if (channel.connected.value) return true
  deps.showToast(`${deps.codeError(1)}[websocket]`)
  actionFailed(channel, action, 'precondition', 'socket_disconnected', 'warn')
  trackFail(channel, action, 'websocket_error')
  deps.reportAlert(`room:${action}_failed`)
  return false
}
