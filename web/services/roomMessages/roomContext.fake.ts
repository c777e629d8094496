// The catalogue and member entries the room messages' tests decode against.

import type { RoomContext } from './context'
import { newRoomMember } from './memberEntries'
import type { RoomMember } from './types'

export const OWN = 1

/** A catalogue of two characters (12 with offsets 5,-3; 13 without a skin) and an accessory 40. */
export function context(ownId = OWN): RoomContext & { misses: Array<[string, number]> } {
  const keys = new Map([
    [12, 'role_1502_1001'],
    [13, 'role_1503_1001'],
    [40, 'part_hat'],
    [70, 'emote_happy'],
  ])
  const misses: Array<[string, number]> = []
  return {
    ownId,
    defaultNickname: 'Buddy',
    misses,
    assetFileKey: (id) => keys.get(id) ?? '',
    characterOffsets: (id) => (id === 12 ? { x: 5, y: -3 } : null),
    onMappingMiss: (kind, id) => misses.push([kind, id]),
  }
}

export function member(id: number, fields: Partial<RoomMember> = {}): RoomMember {
  return { ...newRoomMember(id, `m${id}`), ...fields }
}
