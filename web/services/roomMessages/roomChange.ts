// A room change (rc) in its three forms: a batch of taps, a presence mark,
// and an appearance change of one member.

import { applyAppearanceChange } from './appearanceChange'
import { isOwn, type RoomContext } from './context'
import { ROOM_CAPACITY } from './limits'
import { indexOf, memberKey, readMemberItem, withParticipant } from './memberEntries'
import { tapBatchIds } from './tapBatch'
import { RoomDecodeError, type MemberListResult, type RoomEffect, type RoomMember } from './types'
import { isObject, readRoomId } from './valueRules'

function markPresent(next: RoomMember[], id: number, ctx: RoomContext, effects: RoomEffect[]): void {
  if (isOwn(id, ctx)) return
  const at = indexOf(next, id)
  if (at < 0) return
  const entry = next[at]!
  if (entry.online && entry.dockVisible) return
  const visible = entry.roleId ? true : entry.dockVisible
  next[at] = { ...entry, online: true, dockVisible: visible }
  if (!entry.online && visible) effects.push({ kind: 'join', id: memberKey(id), reason: 'reconnect' })
}

export interface TapBatchResult extends MemberListResult {
  /** A batch without a single valid id (warned, nothing else). */
  empty: boolean
}

export function applyRoomChange(members: readonly RoomMember[], participants: readonly string[], payload: unknown, ctx: RoomContext): TapBatchResult {
  if (!isObject(payload)) throw new RoomDecodeError('rc')
  const next = [...members]
  const effects: RoomEffect[] = []
  if (typeof payload.a === 'string') {
    const ids = tapBatchIds(payload.a)
    const known = new Set(next.map((entry) => entry.id))
    for (const id of ids) {
      // A tap of an id that is no member would leave page records nothing removes.
      if (isOwn(id, ctx) || !known.has(id)) continue
      markPresent(next, id, ctx, effects)
      effects.push({ kind: 'action', id: memberKey(id) })
    }
    return { members: next, participants: [...participants], effects, empty: ids.length === 0, capped: ids.capped }
  }
  const keys = Object.keys(payload)
  if (keys.length === 2 && 'o' in payload && 'a' in payload && readRoomId(payload.a) > 0) {
    markPresent(next, readRoomId(payload.a), ctx, effects)
    effects.push({ kind: 'request-desktop' })
    return { members: next, participants: [...participants], effects, empty: false }
  }
  if (!('a' in payload)) throw new RoomDecodeError('rc')
  const item = readMemberItem(payload)
  if (!(item.a > 0)) return { members: next, participants: [...participants], effects, empty: false }
  if (indexOf(next, item.a) < 0 && next.length >= ROOM_CAPACITY) return { members: next, participants: [...participants], effects, empty: false, capped: true }
  applyAppearanceChange(next, item, ctx, effects)
  return { members: next, participants: withParticipant(participants, item.a), effects, empty: false, capped: item.cut }
}
