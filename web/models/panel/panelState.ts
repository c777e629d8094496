// The records the pet page streams to the panel and the panel sends back:
// the whole `PanelState`, the smaller room patch, and the reading of an
// incoming action into a checked record (anything malformed reads as null).

import type { PanelCounts } from './panelCounts'

export interface PanelRoomSummary {
  roomIdInput: string
  currentRoomId: string
  roomMode: 'idle' | 'owner' | 'member'
  participantsLength: number
  canCreateRoom: boolean
  canJoinRoom: boolean
  canLeaveRoom: boolean
  roomMembers: Array<Record<string, unknown>>
  localMemberId: number
  dockVisibleMemberIds: number[]
  onlyShowSelf: boolean
}

/** What the pet page shows in the panel apart from the stream and the panel's own flags. */
export interface PanelContent {
  petDockVisible: boolean
  selectedRoleId: string
  selectedPartId: string | null
  selectedEmoteAssetIds: number[]
  assetsCdnHost: string
  assetsJsonTs: number
  atlasList: unknown[]
  bagList: unknown[]
  bagNewAssetIds: number[]
  bagListLoading: boolean
  bagListFailed: boolean
  atlasListLoading: boolean
  atlasListStatus: 'idle' | 'ready' | 'failed'
  presetList: unknown[]
  presetListLoading: boolean
  userInfo: Record<string, unknown> | null
  isLoggedIn: boolean
}

export type PanelState = {
  streamId: string
  revision: number
  activeTab: string
  collapsed: boolean
} & Omit<PanelContent, 'userInfo' | 'isLoggedIn'> &
  PanelRoomSummary & {
    userInfo: Record<string, unknown> | null
    isLoggedIn: boolean
    localClickCount: number
    cumulativeClickCount: number
    panelUiEpoch: number
  }

/** Assembles the fields in their documented order. */
export function assemblePanelState(
  head: { streamId: string; revision: number; activeTab: string; collapsed: boolean; panelUiEpoch: number },
  content: PanelContent,
  room: PanelRoomSummary,
  counts: PanelCounts,
): PanelState {
  return {
    streamId: head.streamId,
    revision: head.revision,
    activeTab: head.activeTab,
    collapsed: head.collapsed,
    petDockVisible: content.petDockVisible,
    selectedRoleId: content.selectedRoleId,
    selectedPartId: content.selectedPartId,
    selectedEmoteAssetIds: content.selectedEmoteAssetIds,
    assetsCdnHost: content.assetsCdnHost,
    assetsJsonTs: content.assetsJsonTs,
    atlasList: content.atlasList,
    bagList: content.bagList,
    bagNewAssetIds: content.bagNewAssetIds,
    bagListLoading: content.bagListLoading,
    bagListFailed: content.bagListFailed,
    atlasListLoading: content.atlasListLoading,
    atlasListStatus: content.atlasListStatus,
    presetList: content.presetList,
    presetListLoading: content.presetListLoading,
    roomIdInput: room.roomIdInput,
    currentRoomId: room.currentRoomId,
    roomMode: room.roomMode,
    participantsLength: room.participantsLength,
    canCreateRoom: room.canCreateRoom,
    canJoinRoom: room.canJoinRoom,
    canLeaveRoom: room.canLeaveRoom,
    roomMembers: room.roomMembers.map((member) => ({ ...member })),
    localMemberId: room.localMemberId,
    dockVisibleMemberIds: room.dockVisibleMemberIds,
    onlyShowSelf: room.onlyShowSelf,
    userInfo: content.userInfo,
    isLoggedIn: content.isLoggedIn,
    localClickCount: counts.localClickCount,
    cumulativeClickCount: counts.cumulativeClickCount,
    panelUiEpoch: head.panelUiEpoch,
  }
}

/** The stream id: set-up wall-clock ms, "-", base-36 digits of a random fraction. */
export function newPanelStreamId(now: number = Date.now(), random: number = Math.random()): string {
  return `${now}-${random.toString(36).replace(/^0\./, '')}`
}

export type PanelAction =
  | { type: 'ready' }
  | { type: 'tab-click'; key: string }
  | { type: 'set-pet-hidden'; hidden: boolean }
  | { type: 'set-room-id-input'; value: string }
  | { type: 'create-room' }
  | { type: 'join-room' }
  | { type: 'leave-room' }
  | { type: 'toggle-room-member'; memberId: number }
  | { type: 'set-only-show-self'; value: boolean }
  | { type: 'select-appearance'; item: Record<string, unknown> }
  | { type: 'collect-change'; payload: { assetId: number; is_collect: number } }
  | { type: 'dismiss-all-new-assets' }
  | { type: 'create-preset' }
  | { type: 'delete-preset'; presetId: number }
  | { type: 'apply-preset'; preset: Record<string, unknown> }
  | { type: 'retry-synthesis-atlas' }
  | { type: 'synthesis-success' }
  | { type: 'emote-preview-active'; active: boolean }
  | { type: 'reorder-emotes'; emoteAssetIds: number[] }
  | { type: 'redeem-success' }
  | { type: 'clear-local-clicks'; reportedGrossTotal: number; cuid: string }

const BARE = new Set([
  'ready',
  'create-room',
  'join-room',
  'leave-room',
  'dismiss-all-new-assets',
  'create-preset',
  'retry-synthesis-atlas',
  'synthesis-success',
  'redeem-success',
])

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v)
const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)
const isInt = (v: unknown): v is number => Number.isInteger(v)

/** A checked action, or null for an unknown type or a field of the wrong type. */
export function readPanelAction(raw: unknown): PanelAction | null {
  if (!isRecord(raw) || typeof raw.type !== 'string') return null
  const a = raw
  const type = a.type as string
  if (BARE.has(type)) return { type } as PanelAction
  switch (type) {
    case 'tab-click':
      return typeof a.key === 'string' ? { type, key: a.key } : null
    case 'set-pet-hidden':
      return typeof a.hidden === 'boolean' ? { type, hidden: a.hidden } : null
    case 'set-room-id-input':
      return typeof a.value === 'string' ? { type, value: a.value } : null
    case 'toggle-room-member':
      return isInt(a.memberId) ? { type, memberId: a.memberId } : null
    case 'set-only-show-self':
      return typeof a.value === 'boolean' ? { type, value: a.value } : null
    case 'select-appearance':
      return isRecord(a.item) ? { type, item: a.item } : null
    case 'collect-change': {
      const p = a.payload
      if (!isRecord(p) || !isInt(p.assetId) || (p.is_collect !== 0 && p.is_collect !== 1)) return null
      return { type, payload: { assetId: p.assetId, is_collect: p.is_collect } }
    }
    case 'delete-preset':
      return isInt(a.presetId) ? { type, presetId: a.presetId } : null
    case 'apply-preset':
      return isRecord(a.preset) ? { type, preset: a.preset } : null
    case 'emote-preview-active':
      return typeof a.active === 'boolean' ? { type, active: a.active } : null
    case 'reorder-emotes':
      return Array.isArray(a.emoteAssetIds) && a.emoteAssetIds.every(isInt)
        ? { type, emoteAssetIds: a.emoteAssetIds as number[] }
        : null
    case 'clear-local-clicks':
      return isFiniteNumber(a.reportedGrossTotal) && typeof a.cuid === 'string'
        ? { type, reportedGrossTotal: a.reportedGrossTotal, cuid: a.cuid }
        : null
    default:
      return null
  }
}
