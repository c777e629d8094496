// The member list the page draws: each message's new list taken whole, the
// page callbacks it fires, and the room's desktop data ("rd": the members'
// looks and places), asked for after a snapshot and pushed by the service.

import { applyDesktopData, type CappedType, type MemberListResult, type RoomEffect } from '../roomMessages'
import { roomContext, type RoomChannel } from './channel'
import { emitWithAck } from './emits'
import { leaveRoomLocally } from './leave'

export const CATALOG_WAIT_MS = 5000

/** Fires a message's effects in order; a page callback that throws costs only itself. */
export function applyEffects(channel: RoomChannel, effects: RoomEffect[]): void {
  const callbacks = channel.callbacks
  for (const effect of effects) {
    try {
      if (effect.kind === 'join') callbacks.onMemberJoin?.(effect.id, effect.reason)
      else if (effect.kind === 'leave') callbacks.onMemberLeave?.(effect.id, effect.reason)
      else if (effect.kind === 'action') callbacks.onRemoteAction?.(effect.id)
      else if (effect.kind === 'emotion') callbacks.onRemoteEmotion?.(effect.id, effect.key)
      else if (effect.kind === 'desktop') callbacks.onRemoteDesktopChange?.(effect.change)
      else if (effect.kind === 'leave-locally') leaveRoomLocally(channel)
      else if (effect.kind === 'request-desktop') refreshRoomDesktop(channel)
    } catch (error) {
      console.warn('[ROOM-SIO] page callback failed', error)
    }
  }
}

/** Takes a message's new member list; `type` names the message when its contents may have been cut. */
export function commit(channel: RoomChannel, result: MemberListResult, type?: CappedType): void {
  channel.roomMembers.value = result.members
  channel.participants.value = result.participants
  if (result.capped && type) channel.reportCap(type)
  applyEffects(channel, result.effects)
}

export async function handleDesktopData(channel: RoomChannel, data: unknown): Promise<void> {
  if (!(await channel.deps.waitForAppearanceCatalog(CATALOG_WAIT_MS))) console.warn('[ROOM-SIO] appearance_asset 目录未就绪，rd 将降级映射')
  try {
    commit(channel, applyDesktopData(channel.roomMembers.value, channel.participants.value, data, roomContext(channel)), 'rd')
  } catch (error) {
    console.warn('[ROOM-SIO] rd failed', error)
  }
}

export function refreshRoomDesktop(channel: RoomChannel): void {
  const room = channel.currentRoomId.value.trim()
  if (channel.roomMode.value === 'idle' && room === '') return
  if (room === '' || !channel.connected.value) return
  emitWithAck(channel, 'rd', { r: room }).then(
    (ack) => handleDesktopData(channel, ack),
    () => undefined,
  )
}
