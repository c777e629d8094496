// Connecting and restoring: the socket for the room the user was in (the
// user record's, else the last-room record's, else the lobby), then the
// room's snapshot ("rm") and the click reports. A restore whose generation
// moved on stops where it is, without effect.

import { readRoomLastSession } from '../roomLastSession'
import { applySnapshot } from '../roomMessages'
import { ownId, patchRoomNo, raceTimeout, rememberRoom, roomContext, sleep, storeRoomNo, TIMED_OUT, type RoomChannel } from './channel'
import { startClickReports } from './clickReports'
import { ensureConnected, failAndReconnect, READY_WAIT_MS, waitUntilSocketConnected, waitUntilSocketEmitSafe } from './connection'
import { emitWithAck } from './emits'
import { leaveRoomLocally } from './leave'
import { commit, refreshRoomDesktop } from './members'
import { isBackoffReason, reportReconnectFailure, scheduleReconnect } from './reconnection'

export const FIRST_CONNECTION_DELAY_MS = 250
export const SNAPSHOT_ACK_TIMEOUT_MS = 5000

/** The service's code of a room that no longer exists. */
const ROOM_GONE = 80007

export async function connectAndRestore(channel: RoomChannel, reason: string): Promise<void> {
  const deps = channel.deps
  const generation = ++channel.connectionGeneration
  const current = () => generation === channel.connectionGeneration
  if (channel.firstRun) {
    channel.firstRun = false
    await sleep(FIRST_CONNECTION_DELAY_MS)
    if (!current()) return
  }
  if (channel.currentRoomId.value === '') channel.currentRoomId.value = storeRoomNo(channel) || readRoomLastSession(deps.storage(), ownId(channel))?.roomId || ''
  const backoffAttempt = isBackoffReason(reason)
  const ok = await ensureConnected(channel, { roomNo: channel.currentRoomId.value, reconnectAttempt: backoffAttempt ? channel.attempts : undefined })
  if (!current()) return
  if (!ok) {
    if (backoffAttempt) reportReconnectFailure(channel, channel.failReason)
    return
  }
  const ready = await waitUntilSocketConnected(channel, READY_WAIT_MS, generation)
  if (!current()) return
  if (!ready) {
    if (backoffAttempt) reportReconnectFailure(channel, 'ready_timeout')
    void scheduleReconnect(channel, 'ready_timeout')
    return
  }
  if (!waitUntilSocketEmitSafe(channel, generation)) {
    if (!current()) return
    if (backoffAttempt) reportReconnectFailure(channel, 'emit_not_ready')
    void scheduleReconnect(channel, 'emit_not_ready')
    return
  }
  const room = channel.currentRoomId.value.trim()
  if (room !== '') {
    channel.snapshotPurpose = 'restore'
    const answered = emitWithAck(channel, 'rm', { r: room }).then(
      (ack) => (current() ? handleSnapshotAck(channel, ack) : undefined),
      () => undefined,
    )
    if ((await raceTimeout(answered, SNAPSHOT_ACK_TIMEOUT_MS)) === TIMED_OUT) {
      deps.logDiagnostic('ROOM', 'restore_ack_timeout', { timeout_ms: SNAPSHOT_ACK_TIMEOUT_MS }, 'warn')
      if (current()) failAndReconnect(channel)
    }
    if (!current() || !channel.connected.value) return
  } else channel.snapshotPurpose = null
  if (!current()) return
  if (backoffAttempt) {
    const outageStart = channel.outageStart
    deps.logDiagnostic('SOCKET', 'reconnected', { attempts: channel.attempts, outage_ms: outageStart === null ? undefined : deps.now() - outageStart }, 'info')
  }
  channel.outageStart = null
  channel.attempts = 0
  channel.reconnectAlertCounted = false
  startClickReports(channel)
}

/** The room the channel knows of: its own, the user record's or the last-room record's. */
function knownRoom(channel: RoomChannel): string {
  return channel.currentRoomId.value || storeRoomNo(channel) || readRoomLastSession(channel.deps.storage(), ownId(channel))?.roomId || ''
}

/** A snapshot answer: the room taken whole, or left (gone), or tried again (refused or unreadable). */
export function handleSnapshotAck(channel: RoomChannel, ack: unknown): void {
  const deps = channel.deps
  const purpose = channel.snapshotPurpose
  channel.snapshotPurpose = null
  const lastSession = readRoomLastSession(deps.storage(), ownId(channel))
  const restoringKnown =
    purpose === 'restore' && knownRoom(channel) !== '' && (channel.roomMode.value !== 'idle' || storeRoomNo(channel) !== '' || lastSession !== null)
  const code = deps.parseSocketAckCode(ack)
  if (code === undefined || !deps.isApiSuccess(code)) {
    if (code === ROOM_GONE) {
      if (restoringKnown) deps.showToast(deps.t('rooms_dismissed'))
      leaveRoomLocally(channel)
    } else failAndReconnect(channel)
    return
  }
  let result: ReturnType<typeof applySnapshot>
  try {
    result = applySnapshot(channel.roomMembers.value, (ack as Record<string, unknown>).d, roomContext(channel))
  } catch (error) {
    console.warn('[ROOM-SIO] snapshot failed', error)
    result = null
  }
  if (result === null) {
    failAndReconnect(channel)
    return
  }
  channel.currentRoomId.value = result.roomId
  channel.roomIdInput.value = result.roomId
  rememberRoom(channel, result.roomId)
  patchRoomNo(channel, result.roomId)
  commit(channel, result, 'rm')
  channel.roomMode.value = result.isOwner ? 'owner' : 'member'
  refreshRoomDesktop(channel)
}
