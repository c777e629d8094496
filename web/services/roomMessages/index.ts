// The room channel's message vocabulary as pure functions: the tolerant value
// rules, the asset naming of members' pets, and what each push does to the
// member list. Every handler works on a copy and returns the new list with
// the page callbacks to fire, so a push that throws halfway changes nothing.
// A result that had to cut a push at what a room holds says so (`capped`).

import { accessoryOffsets, partNameOf, roleNameOf } from './assetNames'
import { isOwn, type RoomContext } from './context'
import { ROOM_CAPACITY, TAP_BATCH_MAX_LENGTH } from './limits'
import { indexOf, memberFromItem, memberKey, readMemberItem, withParticipant, type MemberItem } from './memberEntries'
import { RoomDecodeError, type DecodedType, type MemberListResult, type RoomDesktopChange, type RoomEffect, type RoomMember } from './types'
import { desktopStateOf, isObject, readRoomId } from './valueRules'

export { accessoryOffsets, assetName, DEFAULT_ROLE } from './assetNames'
export type { AssetKind, RoomContext } from './context'
export { applyDesktopData, flattenDesktopItems } from './desktopData'
export { decodeForcedDisconnectCode, dismissalCounts } from './disconnects'
export { ROOM_CAPACITY, ROOM_NICKNAME_MAX_LENGTH, TAP_BATCH_MAX_LENGTH } from './limits'
export { newRoomMember, type MemberItem } from './memberEntries'
export { applyMemberJoined, applyMemberLeft, applyMemberOffline, decodeMemberEmote } from './memberPushes'
export { applySnapshot, type SnapshotResult } from './snapshot'
export { RoomDecodeError } from './types'
export type { DecodedType, DesktopState, JoinReason, LeaveReason, MemberListResult, RoomDesktopChange, RoomEffect, RoomMember, RoomMode } from './types'
export { desktopStateOf, isEmptyAccessory, readFlag, readPositiveAssetId, readRoomId } from './valueRules'

// ---- rc: taps, presence, appearance ----

/**
 * The ids of a tap batch "3|4|…": kept when above 0, duplicates dropped, in
 * order, at most `limit` of them (`capped` when a further valid id followed).
 * A batch longer than `TAP_BATCH_MAX_LENGTH` is read to its last separator
 * within that length (`capped` too): refused parts cost no more than kept ones.
 */
export function tapBatchIds(input: string, limit = ROOM_CAPACITY): number[] & { capped?: boolean } {
  const ids: number[] & { capped?: boolean } = []
  const seen = new Set<number>()
  let text = input
  if (input.length > TAP_BATCH_MAX_LENGTH) {
    ids.capped = true
    text = input.slice(0, Math.max(0, input.lastIndexOf('|', TAP_BATCH_MAX_LENGTH)))
  }
  let start = 0
  while (start <= text.length) {
    const end = text.indexOf('|', start)
    const part = text.slice(start, end === -1 ? text.length : end).trim()
    start = end === -1 ? text.length + 1 : end + 1
    const id = part === '' ? 0 : readRoomId(part)
    if (!(id > 0) || seen.has(id)) continue
    if (ids.length >= limit) {
      ids.capped = true
      break
    }
    seen.add(id)
    ids.push(id)
  }
  return ids
}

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

function applyAppearanceChange(next: RoomMember[], item: MemberItem, ctx: RoomContext, effects: RoomEffect[]): void {
  const own = isOwn(item.a, ctx)
  const role = roleNameOf(item.b, ctx)
  const part = partNameOf(item.c, ctx)
  const state = item.d.trim()
  const at = indexOf(next, item.a)
  let entry: RoomMember
  let flags: Pick<RoomDesktopChange, 'roleIdChanged' | 'partIdChanged' | 'partOffsetChanged' | 'desktopStateChanged'>
  let wasOfflineOrNew: boolean
  if (at >= 0) {
    const before = next[at]!
    wasOfflineOrNew = !before.online
    entry = { ...before, online: true }
    if (item.n !== '') entry.nickname = item.n
    const roleIdChanged = role !== '' && role !== (before.roleId ?? '')
    const partIdChanged = item.c <= 0 ? (before.partId ?? '') !== '' : part !== '' && part !== before.partId
    const offsets =
      roleIdChanged || partIdChanged ? accessoryOffsets(before, item.c, item.b, ctx) : { x: before.partOffsetX, y: before.partOffsetY }
    const partOffsetChanged = offsets.x !== before.partOffsetX || offsets.y !== before.partOffsetY
    const desktopStateChanged = (state === 'idle' || state === 'left' || state === 'right') && state !== desktopStateOf(before.action)
    flags = { roleIdChanged, partIdChanged, partOffsetChanged, desktopStateChanged }
    if (roleIdChanged || partIdChanged || partOffsetChanged) {
      if (roleIdChanged) entry.roleId = role
      if (item.b > 0) entry.characterAssetId = item.b
      if (partIdChanged) entry.partId = item.c <= 0 ? null : part
      if (partOffsetChanged) {
        entry.partOffsetX = offsets.x
        entry.partOffsetY = offsets.y
      }
      if (roleIdChanged) entry.dockVisible = own ? false : before.dockVisible || !before.roleId ? true : before.dockVisible
    }
    if (!before.online && !own && entry.roleId) entry.dockVisible = true
    next[at] = entry
  } else {
    wasOfflineOrNew = true
    entry = memberFromItem(item, item.n !== '' ? item.n : ctx.defaultNickname, ctx)
    flags = {
      roleIdChanged: true,
      partIdChanged: entry.partId !== null,
      partOffsetChanged: entry.partOffsetX !== 0 || entry.partOffsetY !== 0,
      desktopStateChanged: state === 'left' || state === 'right',
    }
    next.push(entry)
  }
  if (wasOfflineOrNew && !own && entry.dockVisible) effects.push({ kind: 'join', id: memberKey(item.a), reason: 'reconnect' })
  if (flags.roleIdChanged || flags.partIdChanged || flags.partOffsetChanged || flags.desktopStateChanged) {
    effects.push({
      kind: 'desktop',
      change: {
        memberId: item.a,
        roleId: flags.roleIdChanged ? (entry.roleId ?? '') : '',
        partId: flags.partIdChanged ? (entry.partId ?? '') : '',
        partOffsetX: entry.partOffsetX,
        partOffsetY: entry.partOffsetY,
        desktopState: state,
        ...flags,
      },
    })
  }
}

// ---- decode failures ----

export const DECODE_DIAGNOSTIC_INTERVAL_MS = 60_000

export interface DecodeFailureSinks {
  now(): number
  warn(message: string, payload: unknown): void
  diagnostic(messageType: DecodedType): void
  alert(): void
}

/** True for the first call of each type, then again once a minute has passed since the last true. */
function oncePerMinutePerType<T>(now: () => number): (type: T) => boolean {
  const last = new Map<T, number>()
  return (type) => {
    const at = now()
    const before = last.get(type)
    if (before !== undefined && at - before < DECODE_DIAGNOSTIC_INTERVAL_MS) return false
    last.set(type, at)
    return true
  }
}

/** Reports a push that did not decode: warning and alert every time, the diagnostic line once a minute per type. */
export function createDecodeFailureReporter(sinks: DecodeFailureSinks): (type: DecodedType, payload: unknown) => void {
  const due = oncePerMinutePerType<DecodedType>(sinks.now)
  return (type, payload) => {
    sinks.warn(`[ROOM-SIO] ${type} 无法解析`, payload)
    if (due(type)) sinks.diagnostic(type)
    sinks.alert()
  }
}

/** The messages whose contents are cut at what a room holds: the snapshot (rm), desktop data and the pushes. */
export type CappedType = 'rm' | 'rd' | 'rj' | 'rc'

export interface CapSinks {
  now(): number
  warn(message: string): void
  diagnostic(messageType: CappedType): void
}

/** Reports a message that had to be cut: a warning every time, the diagnostic line once a minute per type. */
export function createCapReporter(sinks: CapSinks): (type: CappedType) => void {
  const due = oncePerMinutePerType<CappedType>(sinks.now)
  return (type) => {
    sinks.warn(`[ROOM-SIO] ${type} cut at the room capacity`)
    if (due(type)) sinks.diagnostic(type)
  }
}
