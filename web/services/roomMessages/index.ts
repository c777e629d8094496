// The room channel's message vocabulary as pure functions: the tolerant value
// rules, the asset naming of members' pets, and what each push does to the
// member list. Every handler works on a copy and returns the new list with
// the page callbacks to fire, so a push that throws halfway changes nothing.
// A result that had to cut a push at what a room holds says so (`capped`).

export { accessoryOffsets, assetName, DEFAULT_ROLE } from './assetNames'
export type { AssetKind, RoomContext } from './context'
export { applyDesktopData, flattenDesktopItems } from './desktopData'
export { decodeForcedDisconnectCode, dismissalCounts } from './disconnects'
export { ROOM_CAPACITY, ROOM_NICKNAME_MAX_LENGTH, TAP_BATCH_MAX_LENGTH } from './limits'
export { newRoomMember, type MemberItem } from './memberEntries'
export { applyMemberJoined, applyMemberLeft, applyMemberOffline, decodeMemberEmote } from './memberPushes'
export { createCapReporter, createDecodeFailureReporter, DECODE_DIAGNOSTIC_INTERVAL_MS, type CappedType, type CapSinks, type DecodeFailureSinks } from './reports'
export { applyRoomChange, type TapBatchResult } from './roomChange'
export { applySnapshot, type SnapshotResult } from './snapshot'
export { tapBatchIds } from './tapBatch'
export { RoomDecodeError } from './types'
export type { DecodedType, DesktopState, JoinReason, LeaveReason, MemberListResult, RoomDesktopChange, RoomEffect, RoomMember, RoomMode } from './types'
export { desktopStateOf, isEmptyAccessory, readFlag, readPositiveAssetId, readRoomId } from './valueRules'
