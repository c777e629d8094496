// The pushes of one member: joined (rj), left (rl), offline (ro) and an emote
// (ru).

import { assetName } from './assetNames'
import { isOwn, type RoomContext } from './context'
import { ROOM_CAPACITY } from './limits'
import { appearanceFromItem, indexOf, memberFromItem, memberKey, readMemberItem, withParticipant } from './memberEntries'
import { RoomDecodeError, type DecodedType, type MemberListResult, type RoomEffect, type RoomMember } from './types'
import { isObject, readRoomId } from './valueRules'

export function applyMemberJoined(members: readonly RoomMember[], participants: readonly string[], payload: unknown, ctx: RoomContext): MemberListResult {
  if (!isObject(payload) || !('a' in payload) || typeof payload.a === 'string') throw new RoomDecodeError('rj')
  const item = readMemberItem(payload)
  const unchanged = { members: [...members], participants: [...participants], effects: [] }
  if (!(item.a > 0)) return unchanged
  const nickname = item.n !== '' ? item.n : ctx.defaultNickname
  const next = [...members]
  const at = indexOf(next, item.a)
  if (at < 0 && next.length >= ROOM_CAPACITY) return { ...unchanged, capped: true }
  const own = isOwn(item.a, ctx)
  const effects: RoomEffect[] = []
  if (at >= 0) {
    const entry = next[at]!
    const updated: RoomMember = { ...entry, ...appearanceFromItem(entry, item, ctx), online: true, nickname }
    if (!own && (!entry.roleId || !entry.online)) updated.dockVisible = true
    next[at] = updated
    if (!entry.online && !own && updated.dockVisible) effects.push({ kind: 'join', id: memberKey(item.a), reason: 'reconnect' })
  } else {
    next.push(memberFromItem(item, nickname, ctx))
    if (!own) effects.push({ kind: 'join', id: memberKey(item.a), reason: 'joined' })
  }
  return { members: next, participants: withParticipant(participants, item.a), effects, capped: item.cut }
}

function readPushedId(payload: unknown, type: DecodedType): number {
  const id = isObject(payload) ? readRoomId(payload.a) : 0
  if (!(id > 0)) throw new RoomDecodeError(type)
  return id
}

export function applyMemberLeft(members: readonly RoomMember[], participants: readonly string[], payload: unknown, ctx: RoomContext): MemberListResult {
  const id = readPushedId(payload, 'rl')
  if (isOwn(id, ctx)) return { members: [...members], participants: [...participants], effects: [{ kind: 'leave-locally' }] }
  const exists = indexOf(members, id) >= 0
  return {
    members: members.filter((entry) => entry.id !== id),
    participants: participants.filter((entry) => entry !== memberKey(id)),
    effects: exists ? [{ kind: 'leave', id: memberKey(id), reason: 'left' }] : [],
  }
}

export function applyMemberOffline(members: readonly RoomMember[], participants: readonly string[], payload: unknown): MemberListResult {
  const id = readPushedId(payload, 'ro')
  const next = [...members]
  const at = indexOf(next, id)
  const effects: RoomEffect[] = []
  if (at >= 0) {
    const entry = next[at]!
    if (entry.dockVisible) effects.push({ kind: 'leave', id: memberKey(id), reason: 'offline' })
    next[at] = { ...entry, online: false, dockVisible: false }
  }
  return { members: next, participants: [...participants], effects }
}

export function decodeMemberEmote(payload: unknown, ctx: RoomContext): RoomEffect[] {
  if (!isObject(payload) || !('u' in payload) || !('e' in payload)) throw new RoomDecodeError('ru')
  const id = readRoomId(payload.u)
  const emote = assetName(payload.e, 'emote', ctx)
  if (!(id > 0) || emote === '') throw new RoomDecodeError('ru')
  return isOwn(id, ctx) ? [] : [{ kind: 'emotion', id: memberKey(id), key: emote }]
}
