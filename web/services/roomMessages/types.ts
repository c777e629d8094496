// The records the room's messages are decoded into: a member entry, the
// page callbacks a push fires, and what each handler returns.

export type RoomMode = 'idle' | 'owner' | 'member'
export type DesktopState = 'idle' | 'left' | 'right'
export type JoinReason = 'snapshot' | 'reconnect' | 'joined'
export type LeaveReason = 'left' | 'offline'
export type DecodedType = 'rj' | 'rl' | 'ro' | 'rc' | 'ru'

export interface RoomMember {
  id: number
  dockId: string
  nickname: string
  isOwner: boolean
  online: boolean
  dockVisible: boolean
  left: number
  top: number
  action: number
  faceAction: number
  roleId: string | null
  characterAssetId: number
  partId: string | null
  partOffsetX: number
  partOffsetY: number
  [pageField: string]: unknown
}

export interface RoomDesktopChange {
  memberId: number
  roleId: string
  partId: string
  partOffsetX: number
  partOffsetY: number
  desktopState: string
  roleIdChanged: boolean
  partIdChanged: boolean
  partOffsetChanged: boolean
  desktopStateChanged: boolean
}

export type RoomEffect =
  | { kind: 'join'; id: string; reason: JoinReason }
  | { kind: 'leave'; id: string; reason: LeaveReason }
  | { kind: 'action'; id: string }
  | { kind: 'emotion'; id: string; key: string }
  | { kind: 'desktop'; change: RoomDesktopChange }
  | { kind: 'leave-locally' }
  | { kind: 'request-desktop' }

export interface MemberListResult {
  members: RoomMember[]
  participants: string[]
  effects: RoomEffect[]
  /** Members, ids or a nickname of the push were left out or cut. */
  capped?: boolean
}

/** Thrown for a push whose shape its type does not accept. */
export class RoomDecodeError extends Error {
  constructor(readonly messageType: DecodedType) {
    super(`${messageType} 无法解析`)
  }
}
