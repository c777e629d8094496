// What the service pushes on a socket: members joining, leaving and going
// offline, room changes, emotes, desktop data, the room's dismissal and the
// forced disconnect. A push that cannot be read changes nothing and is
// counted; member pushes outside a room are ignored.

import {
  RoomDecodeError,
  applyMemberJoined,
  applyMemberLeft,
  applyMemberOffline,
  applyRoomChange,
  decodeForcedDisconnectCode,
  decodeMemberEmote,
  dismissalCounts,
  type DecodedType,
} from '../roomMessages'
import type { ClientSocket } from '../roomSocketDeps'
import { roomContext, storeRoomNo, type RoomChannel } from './channel'
import { stopClickReports } from './clickReports'
import { dropSocket, releaseSuppressionSoon } from './connection'
import { leaveRoomLocally } from './leave'
import { applyEffects, commit, handleDesktopData } from './members'
import { cancelBackoff } from './reconnection'

/** The service's code of a forced disconnect because the account signed in elsewhere. */
const SIGNED_IN_ELSEWHERE = 90002

function decoded(channel: RoomChannel, type: DecodedType, payload: unknown, work: () => void): void {
  try {
    work()
  } catch (error) {
    if (!(error instanceof RoomDecodeError)) console.warn(`[ROOM-SIO] ${type} handling failed`, error)
    channel.reportDecodeFailure(type, payload)
  }
}

export function registerPushHandlers(channel: RoomChannel, on: ClientSocket): void {
  const members = () => channel.roomMembers.value
  const participants = () => channel.participants.value
  const ctx = () => roomContext(channel)
  const idle = () => channel.roomMode.value === 'idle'
  on.on('rj', (payload: unknown) => idle() || decoded(channel, 'rj', payload, () => commit(channel, applyMemberJoined(members(), participants(), payload, ctx()), 'rj')))
  on.on('rl', (payload: unknown) => idle() || decoded(channel, 'rl', payload, () => commit(channel, applyMemberLeft(members(), participants(), payload, ctx()))))
  on.on('ro', (payload: unknown) => idle() || decoded(channel, 'ro', payload, () => commit(channel, applyMemberOffline(members(), participants(), payload))))
  on.on('rc', (payload: unknown) =>
    decoded(channel, 'rc', payload, () => {
      const result = applyRoomChange(members(), participants(), payload, ctx())
      if (result.empty) console.warn('[ROOM-SIO] rc 形态二无有效用户 ID', payload)
      commit(channel, result, 'rc')
    }),
  )
  on.on('ru', (payload: unknown) => decoded(channel, 'ru', payload, () => applyEffects(channel, decodeMemberEmote(payload, ctx()))))
  on.on('rd', (payload: unknown) => void handleDesktopData(channel, payload))
  on.on('rs', (payload: unknown) => {
    try {
      onRoomDismissed(channel, payload)
    } catch (error) {
      console.warn('[ROOM-SIO] rs handling failed', error)
    }
  })
  on.on('fd', (payload: unknown) => {
    try {
      onForcedDisconnect(channel, on, payload)
    } catch (error) {
      console.warn('[ROOM-SIO] fd handling failed', error)
    }
  })
}

/** The room was dismissed: a leave waiting for its answer is settled by it, else the user is told and leaves. */
function onRoomDismissed(channel: RoomChannel, payload: unknown): void {
  const userRoom = channel.currentRoomId.value || channel.connectionRoom.value || storeRoomNo(channel)
  if (!dismissalCounts(payload, channel.roomMode.value, userRoom)) return
  if (channel.leaving) {
    channel.leaving.settle()
    return
  }
  channel.deps.showToast(channel.deps.t('rooms_dismissed'))
  leaveRoomLocally(channel)
}

/** The service ended the session: the account logs out and the channel stays down. */
function onForcedDisconnect(channel: RoomChannel, from: ClientSocket, payload: unknown): void {
  const deps = channel.deps
  if (from !== channel.socket) return
  channel.suppressed = true
  cancelBackoff(channel)
  channel.attempts = 0
  channel.outageStart = null
  const code = decodeForcedDisconnectCode(payload)
  deps.showToast(code === SIGNED_IN_ELSEWHERE ? deps.codeError(SIGNED_IN_ELSEWHERE) : deps.t('rooms_disconnect'))
  deps.logSocketDisconnected(`fd c=${code === 0 ? 'unknown' : code}`)
  deps.logoutAccount()
  stopClickReports(channel)
  channel.pending?.reject(new Error('fd'))
  dropSocket(channel)
  releaseSuppressionSoon(channel)
}
