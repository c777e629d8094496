// Leaving the room: on the service ("rl", settled by its acknowledgement, a
// dismissal or 8 s of silence) and then on a fresh lobby socket, or only
// locally (the room is gone, or the channel gave up on it).

import { clearRoomLastSession } from '../roomLastSession'
import { patchRoomNo, type RoomChannel } from './channel'
import { actionFailed, requireConnected, trackFail } from './actionReports'
import { reconnectForRoom } from './connection'
import { emitWithAck } from './emits'

export const LEAVE_ACK_TIMEOUT_MS = 8000

/** The page's room fields back to idle; the last-room record and the user's room number go too unless retained. */
export function resetRoomState(channel: RoomChannel, opts: { retainPersistedRoom?: boolean } = {}): void {
  const wasIdle = channel.roomMode.value === 'idle'
  channel.busy.value = false
  channel.roomMode.value = 'idle'
  channel.currentRoomId.value = ''
  channel.participants.value = []
  channel.roomMembers.value = []
  if (!wasIdle) channel.roomIdInput.value = ''
  if (!opts.retainPersistedRoom) {
    clearRoomLastSession(channel.deps.storage())
    patchRoomNo(channel, '')
  }
}

/** Leaves without asking the service; a socket opened for the room gives way to a lobby one. */
export function leaveRoomLocally(channel: RoomChannel): void {
  const hadRoomConnection = channel.connectionRoom.value !== ''
  resetRoomState(channel)
  if (hadRoomConnection) void reconnectForRoom(channel, '')
}

export async function leaveRoom(channel: RoomChannel): Promise<boolean> {
  const deps = channel.deps
  if (channel.roomMode.value === 'idle') return true
  if (channel.busy.value) return false
  if (!requireConnected(channel, 'leave')) return false
  const room = channel.currentRoomId.value
  channel.busy.value = true
  let left = false
  let timer: ReturnType<typeof setTimeout> | undefined
  try {
    type Outcome = { kind: 'ack'; ack: unknown } | { kind: 'dismissed' } | { kind: 'timeout' }
    const outcome = await new Promise<Outcome>((resolve, reject) => {
      channel.leaving = { settle: () => resolve({ kind: 'dismissed' }) }
      timer = setTimeout(() => resolve({ kind: 'timeout' }), LEAVE_ACK_TIMEOUT_MS)
      emitWithAck(channel, 'rl', { r: room }).then((ack) => resolve({ kind: 'ack', ack }), reject)
    })
    if (outcome.kind === 'timeout') {
      actionFailed(channel, 'leave', 'ack', 'timeout', 'warn')
      trackFail(channel, 'leave', 'api_error')
      deps.reportAlert('room:leave_failed')
      return false
    }
    if (outcome.kind === 'ack') {
      const code = deps.parseSocketAckCode(outcome.ack)
      if (code === undefined || !deps.isApiSuccess(code)) {
        deps.reportAlert('room:leave_failed')
        if (code === undefined) actionFailed(channel, 'leave', 'ack', 'invalid_ack', 'warn')
        else actionFailed(channel, 'leave', 'ack', 'non_success_ack', 'warn', code)
        trackFail(channel, 'leave', code === undefined ? 'api_error' : String(code))
        return false
      }
    }
    deps.tracking.succ('leave', room)
    resetRoomState(channel)
    left = true
    if (!(await reconnectForRoom(channel, ''))) {
      console.warn('[ROOM] 离房后大厅重连失败')
      actionFailed(channel, 'leave', 'lobby_reconnect', 'connect_failed', 'warn')
    }
    return true
  } catch (error) {
    console.warn('[ROOM] leave failed', error)
    actionFailed(channel, 'leave', 'socket', 'unexpected_error', 'error')
    if (!left) {
      trackFail(channel, 'leave', 'api_error')
      deps.reportAlert('room:leave_failed')
    }
    return left
  } finally {
    clearTimeout(timer)
    channel.leaving = null
    channel.busy.value = false
  }
}
