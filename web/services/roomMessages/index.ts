// The room channel's message vocabulary as pure functions: the tolerant value
// rules, the asset naming of members' pets, and what each push does to the
// member list. Every handler works on a copy and returns the new list with
// the page callbacks to fire, so a push that throws halfway changes nothing.
// A result that had to cut a push at what a room holds says so (`capped`).

import type { DecodedType } from './types'

export { accessoryOffsets, assetName, DEFAULT_ROLE } from './assetNames'
export type { AssetKind, RoomContext } from './context'
export { applyDesktopData, flattenDesktopItems } from './desktopData'
export { decodeForcedDisconnectCode, dismissalCounts } from './disconnects'
export { ROOM_CAPACITY, ROOM_NICKNAME_MAX_LENGTH, TAP_BATCH_MAX_LENGTH } from './limits'
export { newRoomMember, type MemberItem } from './memberEntries'
export { applyMemberJoined, applyMemberLeft, applyMemberOffline, decodeMemberEmote } from './memberPushes'
export { applyRoomChange, type TapBatchResult } from './roomChange'
export { applySnapshot, type SnapshotResult } from './snapshot'
export { tapBatchIds } from './tapBatch'
export { RoomDecodeError } from './types'
export type { DecodedType, DesktopState, JoinReason, LeaveReason, MemberListResult, RoomDesktopChange, RoomEffect, RoomMember, RoomMode } from './types'
export { desktopStateOf, isEmptyAccessory, readFlag, readPositiveAssetId, readRoomId } from './valueRules'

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
