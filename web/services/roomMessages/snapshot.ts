// The snapshot of a room (the acknowledgement of rm): the room id and its
// member list, kept entries carrying their page fields over.

import { DEFAULT_ROLE } from './assetNames'
import { isOwn, type RoomContext } from './context'
import { ROOM_CAPACITY } from './limits'
import { memberKey, newRoomMember } from './memberEntries'
import type { MemberListResult, RoomEffect, RoomMember } from './types'
import { isObject, nicknameOf, readFlag, readRoomId } from './valueRules'

export interface SnapshotResult extends MemberListResult {
  roomId: string
  isOwner: boolean
}

/** The room and member list of an accepted snapshot's data, or null when it is to be refused. */
export function applySnapshot(members: readonly RoomMember[], data: unknown, ctx: RoomContext): SnapshotResult | null {
  if (!isObject(data)) return null
  const roomId = typeof data.r === 'string' ? data.r.trim() : typeof data.r === 'number' && Number.isFinite(data.r) ? String(data.r) : ''
  if (roomId === '' || !Array.isArray(data.m) || data.m.length === 0) return null
  const existing = new Map(members.map((entry) => [entry.id, entry]))
  const next: RoomMember[] = []
  const seen = new Set<number>()
  let isOwner = false
  let capped = false
  for (const raw of data.m) {
    if (!isObject(raw)) continue
    const id = readRoomId(raw.u)
    if (!(id > 0) || seen.has(id)) continue
    if (next.length >= ROOM_CAPACITY) {
      capped = true
      break
    }
    seen.add(id)
    const before = existing.get(id)
    const online = readFlag(raw.l)
    const given = nicknameOf(raw.n)
    if (given.cut) capped = true
    const nickname = given.text !== '' ? given.text : before?.nickname || ctx.defaultNickname
    const entry: RoomMember = before ? { ...before } : newRoomMember(id, nickname)
    entry.isOwner = readFlag(raw.o)
    entry.online = online
    entry.nickname = nickname
    if (isOwn(id, ctx)) isOwner = entry.isOwner
    if (isOwn(id, ctx) || !online) entry.dockVisible = false
    else {
      entry.dockVisible = true
      if (!entry.roleId) entry.roleId = DEFAULT_ROLE
    }
    next.push(entry)
  }
  const effects: RoomEffect[] = next
    .filter((entry) => entry.dockVisible && !isOwn(entry.id, ctx))
    .map((entry) => ({ kind: 'join', id: memberKey(entry.id), reason: 'snapshot' }))
  return { roomId, isOwner, members: next, participants: next.map((entry) => memberKey(entry.id)), effects, capped }
}
