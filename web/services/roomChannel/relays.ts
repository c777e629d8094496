// What the user's own pet tells the room: a tap, an emote and a change of look.

import type { RoomChannel } from './channel'
import { emit } from './emits'

const inRoomAndConnected = (channel: RoomChannel) => channel.roomMode.value !== 'idle' && channel.connected.value

export function syncAction(channel: RoomChannel): void {
  if (inRoomAndConnected(channel)) emit(channel, 'rc')
}

export function syncEmotion(channel: RoomChannel, emoteAssetId: unknown): void {
  if (channel.roomMode.value === 'idle') return
  emit(channel, 're', { e: emoteAssetId })
}

export function emitRoomDesktopChange(channel: RoomChannel, payload?: { b: number; c?: number }): void {
  if (inRoomAndConnected(channel)) emit(channel, 'rc', payload)
}
