// The member entries a push makes or updates: a new entry, the fields an
// item of a push gives it, and the participants beside the member list.

import { accessoryOffsets, partNameOf, roleNameOf } from './assetNames'
import { isOwn, type RoomContext } from './context'
import type { RoomMember } from './types'
import { nicknameOf, readPositiveAssetId, readRoomId } from './valueRules'

export function newRoomMember(id: number, nickname: string): RoomMember {
  return {
    id,
    dockId: `${id}-dock`,
    nickname,
    isOwner: false,
    online: true,
    dockVisible: false,
    left: 0,
    top: 0,
    action: 1,
    faceAction: 1,
    roleId: null,
    characterAssetId: 0,
    partId: null,
    partOffsetX: 0,
    partOffsetY: 0,
  }
}

/** One decoded member item of rj, rd and the third rc shape. */
export interface MemberItem {
  a: number
  n: string
  b: number
  c: number
  d: string
  /** The nickname was cut to its length. */
  cut: boolean
}

export function readMemberItem(raw: Record<string, unknown>): MemberItem {
  const nickname = nicknameOf(raw.n)
  return {
    a: readRoomId(raw.a),
    n: nickname.text,
    b: readPositiveAssetId(raw.b),
    c: readPositiveAssetId(raw.c),
    d: typeof raw.d === 'string' ? raw.d : '',
    cut: nickname.cut,
  }
}

/** The appearance fields an item gives an existing entry (room desktop data rule). */
export function appearanceFromItem(entry: RoomMember, item: MemberItem, ctx: RoomContext): Partial<RoomMember> {
  const part = partNameOf(item.c, ctx)
  const offsets = accessoryOffsets(entry, item.c, item.b, ctx)
  return {
    roleId: roleNameOf(item.b, ctx),
    characterAssetId: item.b > 0 ? item.b : entry.characterAssetId,
    partId: item.c <= 0 ? null : part !== '' ? part : entry.partId,
    partOffsetX: offsets.x,
    partOffsetY: offsets.y,
  }
}

export function memberFromItem(item: MemberItem, nickname: string, ctx: RoomContext): RoomMember {
  const entry = newRoomMember(item.a, nickname)
  const part = partNameOf(item.c, ctx)
  const offsets = accessoryOffsets(null, item.c, item.b, ctx)
  entry.roleId = roleNameOf(item.b, ctx)
  entry.characterAssetId = item.b
  entry.partId = item.c > 0 && part !== '' ? part : null
  entry.partOffsetX = offsets.x
  entry.partOffsetY = offsets.y
  entry.dockVisible = !isOwn(item.a, ctx)
  return entry
}

/** A member id as the page and the participants name it. */
export const memberKey = (id: number) => String(id)

export function withParticipant(participants: readonly string[], id: number): string[] {
  const text = memberKey(id)
  return participants.includes(text) ? [...participants] : [...participants, text]
}

/** The entry as it was when the update changed none of its fields: the page redraws only what changed. */
export function unlessSame(before: RoomMember, updated: RoomMember): RoomMember {
  for (const field of Object.keys(updated) as Array<keyof RoomMember>) if (!Object.is(before[field], updated[field])) return updated
  return before
}

export function indexOf(members: readonly RoomMember[], id: number): number {
  return members.findIndex((entry) => entry.id === id)
}
