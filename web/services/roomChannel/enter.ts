// Creating or joining a room: the service call, a fresh socket for the room,
// then its snapshot. A create the service refuses because the user is in a
// room already (80003) restores that room instead.

import { loggedIn, ownId, patchRoomNo, raceTimeout, rememberRoom, type RoomChannel } from './channel'
import { actionFailed, requireConnected, trackFail } from './actionReports'
import { failAndReconnect, reconnectForRoom } from './connection'
import { emitWithAck } from './emits'
import { leaveRoomLocally } from './leave'
import { connectAndRestore, handleSnapshotAck, SNAPSHOT_ACK_TIMEOUT_MS } from './restore'

/** The service's code of a user who is in a room already. */
const ALREADY_IN_ROOM = 80003

async function restoreExistingRoom(channel: RoomChannel, action: 'create' | 'join'): Promise<void> {
  const deps = channel.deps
  const generation = channel.connectionGeneration
  const own = ownId(channel)
  try {
    const data = deps.unwrapApiData(await deps.userInfo()) as { room_no?: unknown } | null
    if (generation !== channel.connectionGeneration || !loggedIn(channel) || ownId(channel) !== own) return
    const room = typeof data?.room_no === 'string' ? data.room_no.trim() : ''
    if (room === '') {
      deps.logDiagnostic('ROOM', 'restore_existing_failed', { action, reason_code: 'room_id_missing' }, 'warn')
      return
    }
    channel.currentRoomId.value = room
    patchRoomNo(channel, room)
    rememberRoom(channel, room)
    await connectAndRestore(channel, `restore-existing:${action}`)
  } catch (error) {
    const code = deps.parseApiErrorCode(error)
    deps.logDiagnostic('ROOM', 'restore_existing_failed', { action, reason_code: code === undefined ? 'api_error' : String(code) }, 'warn')
    deps.showApiErrorToast(error)
  }
}

export async function enterRoom(channel: RoomChannel, action: 'create' | 'join'): Promise<void> {
  const deps = channel.deps
  if (!channel.canCreateRoom.value) return
  let room = ''
  if (action === 'join') {
    room = channel.roomIdInput.value.trim()
    if (room === '') {
      deps.showToast(deps.t('rooms_input_required'))
      trackFail(channel, 'join', 'room_id_required')
      return
    }
  }
  if (!requireConnected(channel, action)) return
  const texts =
    action === 'create'
      ? { reconnect: '[ROOM] 创建房间后重连失败', failed: '[ROOM] 创建房间失败' }
      : { reconnect: '[ROOM] 加入房间后重连失败', failed: '[ROOM] 加入房间失败' }
  channel.busy.value = true
  try {
    if (action === 'create') {
      const data = deps.unwrapApiData(await deps.createRoom()) as { room_no?: unknown } | null
      room = data?.room_no === undefined || data?.room_no === null ? '' : String(data.room_no).trim()
      if (room === '') {
        console.warn('[ROOM] 创建房间失败：未返回房间号')
        actionFailed(channel, action, 'response', 'room_id_missing', 'error')
        trackFail(channel, action, 'room_id_missing')
        deps.reportAlert('room:create_failed')
        leaveRoomLocally(channel)
        return
      }
    } else deps.unwrapApiData(await deps.joinRoom(room))
    channel.currentRoomId.value = room
    channel.roomMode.value = action === 'create' ? 'owner' : 'member'
    patchRoomNo(channel, room)
    rememberRoom(channel, room)
    if (!(await reconnectForRoom(channel, room))) {
      console.warn(texts.reconnect)
      actionFailed(channel, action, 'socket_reconnect', 'connect_failed', 'error')
      trackFail(channel, action, 'websocket_error')
      deps.reportAlert(`room:${action}_failed`)
      failAndReconnect(channel)
      return
    }
    channel.snapshotPurpose = 'enter'
    deps.tracking.succ(action, room)
    // A lost acknowledgement must not hold the room actions for good.
    await raceTimeout(
      emitWithAck(channel, 'rm', { r: room }).then((ack) => handleSnapshotAck(channel, ack)),
      SNAPSHOT_ACK_TIMEOUT_MS,
    )
  } catch (error) {
    console.warn(texts.failed, error)
    const code = deps.parseApiErrorCode(error)
    const reasonCode = code === undefined ? 'api_error' : String(code)
    actionFailed(channel, action, 'api', reasonCode, 'error')
    trackFail(channel, action, reasonCode)
    deps.reportAlert(`room:${action}_failed`)
    if (code === ALREADY_IN_ROOM) {
      await restoreExistingRoom(channel, action)
      return
    }
    deps.showApiErrorToast(error)
    if (channel.currentRoomId.value !== '') failAndReconnect(channel)
    else leaveRoomLocally(channel)
  } finally {
    channel.busy.value = false
  }
}
