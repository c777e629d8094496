// The panel's reading of the pet page's stream: the newest state of a stream
// wins, a new stream starts over, room patches merge into a held state, and a
// counts update of the held stream counts as its next state for the counts. Every
// field is read defensively: a wrong type gives its default, lists are cut to
// a bound so that a runaway sender cannot stall the panel.

import { readPanelCountsUpdate, type PanelCounts } from '../../models/panel/panelCounts'
import type { PanelRoomSummary, PanelState } from '../../models/panel/panelState'

export const MAX_PANEL_LIST = 5000
export const MAX_ROOM_MEMBERS = 500

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v)
const text = (v: unknown, fallback = '') => (typeof v === 'string' ? v : fallback)
const flag = (v: unknown, fallback = false) => (typeof v === 'boolean' ? v : fallback)
const num = (v: unknown, fallback = 0) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback)
const list = (v: unknown, max = MAX_PANEL_LIST) => (Array.isArray(v) ? v.slice(0, max) : [])
const ids = (v: unknown) => list(v).filter((id): id is number => typeof id === 'number' && Number.isFinite(id))
const records = (v: unknown, max = MAX_PANEL_LIST) => list(v, max).filter(isRecord)
const oneOf = <T extends string>(v: unknown, options: readonly T[], fallback: T): T =>
  options.includes(v as T) ? (v as T) : fallback

const ROOM_MODES = ['idle', 'owner', 'member'] as const
const ATLAS_STATUSES = ['idle', 'ready', 'failed'] as const

function readRoomFields(raw: Record<string, unknown>, base?: PanelRoomSummary): PanelRoomSummary {
  const keep = <K extends keyof PanelRoomSummary>(key: K, read: (v: unknown) => PanelRoomSummary[K], fallback: PanelRoomSummary[K]) =>
    key in raw ? read(raw[key]) : (base?.[key] ?? fallback)
  return {
    roomIdInput: keep('roomIdInput', (v) => text(v), ''),
    currentRoomId: keep('currentRoomId', (v) => text(v), ''),
    roomMode: keep('roomMode', (v) => oneOf(v, ROOM_MODES, 'idle'), 'idle'),
    participantsLength: keep('participantsLength', (v) => num(v), 0),
    canCreateRoom: keep('canCreateRoom', (v) => flag(v), false),
    canJoinRoom: keep('canJoinRoom', (v) => flag(v), false),
    canLeaveRoom: keep('canLeaveRoom', (v) => flag(v), false),
    roomMembers: keep('roomMembers', (v) => records(v, MAX_ROOM_MEMBERS), []),
    localMemberId: keep('localMemberId', (v) => num(v), 0),
    dockVisibleMemberIds: keep('dockVisibleMemberIds', ids, []),
    onlyShowSelf: keep('onlyShowSelf', (v) => flag(v), false),
  }
}

/** A state with every field of the right type; null when its stream position cannot be read. */
export function readPanelState(raw: unknown): PanelState | null {
  if (!isRecord(raw) || typeof raw.streamId !== 'string' || typeof raw.revision !== 'number' || !Number.isFinite(raw.revision))
    return null
  const part = raw.selectedPartId
  return {
    streamId: raw.streamId,
    revision: raw.revision,
    activeTab: text(raw.activeTab, 'bag'),
    collapsed: flag(raw.collapsed),
    petDockVisible: flag(raw.petDockVisible, true),
    selectedRoleId: text(raw.selectedRoleId),
    selectedPartId: typeof part === 'string' ? part : null,
    selectedEmoteAssetIds: ids(raw.selectedEmoteAssetIds),
    assetsCdnHost: text(raw.assetsCdnHost),
    assetsJsonTs: num(raw.assetsJsonTs),
    atlasList: records(raw.atlasList),
    bagList: records(raw.bagList),
    bagNewAssetIds: ids(raw.bagNewAssetIds),
    bagListLoading: flag(raw.bagListLoading),
    bagListFailed: flag(raw.bagListFailed),
    atlasListLoading: flag(raw.atlasListLoading),
    atlasListStatus: oneOf(raw.atlasListStatus, ATLAS_STATUSES, 'idle'),
    presetList: records(raw.presetList),
    presetListLoading: flag(raw.presetListLoading),
    ...readRoomFields(raw),
    userInfo: isRecord(raw.userInfo) ? raw.userInfo : null,
    isLoggedIn: flag(raw.isLoggedIn),
    localClickCount: num(raw.localClickCount),
    cumulativeClickCount: num(raw.cumulativeClickCount),
    panelUiEpoch: num(raw.panelUiEpoch),
  }
}

export function createPanelStreamReader() {
  let lastStreamId = ''
  let lastRevision = -1
  let current: PanelState | null = null

  /** The accepted state, or null when it is stale, repeated or unreadable. */
  function accept(raw: unknown): PanelState | null {
    const state = readPanelState(raw)
    if (state === null) return null
    if (state.streamId !== lastStreamId) {
      lastStreamId = state.streamId
      lastRevision = -1
    }
    if (state.revision <= lastRevision) return null
    lastRevision = state.revision
    current = state
    return state
  }

  /**
   * The counts of an update of the held stream that is newer than anything
   * taken from it (it takes that place in the stream), or null.
   */
  function acceptCounts(raw: unknown): PanelCounts | null {
    const update = readPanelCountsUpdate(raw)
    if (update === null || current === null || update.streamId !== lastStreamId || update.revision <= lastRevision) return null
    lastRevision = update.revision
    const counts = { localClickCount: update.localClickCount, cumulativeClickCount: update.cumulativeClickCount }
    current = { ...current, ...counts }
    return counts
  }

  /** The held state with the patch's room fields, or null before the first state. */
  function applyPatch(raw: unknown): PanelState | null {
    if (current === null || !isRecord(raw)) return null
    current = { ...current, ...readRoomFields(raw, current) }
    return current
  }

  return { accept, acceptCounts, applyPatch, current: () => current }
}
