// The panel model's one state record: the page's seams (`deps`), the stream
// the panel reads (its id and revision, the tab, the fold, the epoch) and the
// flags of the open window, the emote preview and a room-pet drag. Each step
// is a plain function over this record.

import type { FrameScheduler } from '../../../models/counting/frameSampled'
import { panelCountsFollower, type PanelCounts, type PanelCountsUpdate } from '../../../models/panel/panelCounts'
import { newPanelStreamId, type PanelContent, type PanelRoomSummary, type PanelState } from '../../../models/panel/panelState'

export interface PanelRoomOps {
  setRoomIdInput(value: string): void
  createRoom(): Promise<unknown>
  joinRoom(): Promise<unknown>
  /** True when the room was left. */
  leaveRoom(): Promise<boolean>
  clearRoomPets(): void
  toggleRoomMember(memberId: number): void
  setOnlyShowSelf(value: boolean): void
}

/** Work owned by the own pet's appearance (lists, looks, presets, new marks, emote preview). */
export interface PanelAppearanceOps {
  loadBagList(): unknown
  loadAtlasList(): unknown
  loadPresetList(): unknown
  atlasListStatus(): string
  selectAppearance(item: Record<string, unknown>): unknown
  collectChange(payload: { assetId: number; is_collect: number }): unknown
  dismissAllNewAssets(): unknown
  createPresetFromCurrent(): unknown
  deletePresetById(presetId: number): unknown
  applyPreset(preset: Record<string, unknown>): unknown
  reorderEmotes(ids: number[]): unknown
  /** Reloads the bag and marks grown quantities new. */
  reloadBagMarkingGrown(): unknown
  setEmotePreview(active: boolean): void
}

export interface PanelModelDeps {
  readContent(): PanelContent
  /** The click counts, kept out of the content: they change with every counted input. */
  readCounts(): PanelCounts
  readRoom(): PanelRoomSummary
  locked(): boolean
  isLoggedIn(): boolean
  currentRoomId(): string
  emitState(state: PanelState): unknown
  emitPatch(patch: PanelRoomSummary): unknown
  emitCounts(update: PanelCountsUpdate): unknown
  openWindow(tab: string | null): Promise<unknown>
  closeWindow(): Promise<unknown>
  raiseWindow(): Promise<unknown>
  room: PanelRoomOps
  appearance: PanelAppearanceOps
  setPetVisible(visible: boolean): void
  persistOnlyShowSelf(value: boolean): void
  clearLocalClicks(reportedGrossTotal: number, cuid: string): Promise<unknown> | void
  track(event: 'create_room_click' | 'join_room_click' | 'leave_room_click', roomId?: string): void
  openLoginFlow(): void
  toast(key: string): void
  reportAlert(key: string): void
  logDiagnostic(area: string, event: string, fields: Record<string, unknown>, level: 'info' | 'warn' | 'error'): unknown
  diagnosticErrorCode(error: unknown): string
  syncHitRegions(): void
  /** The panel became open: pointer hover is recomputed. */
  onPanelOpened(): void
  now?(): number
  frames?: FrameScheduler
}

export interface PanelModelState {
  readonly deps: PanelModelDeps
  readonly now: () => number
  readonly streamId: string
  /** The click counts, followed on their own while the panel is open. */
  readonly counts: ReturnType<typeof panelCountsFollower>
  revision: number
  activeTab: string
  collapsed: boolean
  panelUiEpoch: number
  panelOpen: boolean
  /** A toolbar toggle before this time opens nothing (the window has just closed). */
  reopenGuardUntil: number
  emotePreview: boolean
  dragging: boolean
  /** A push the drag held back; the drop sends the whole state. */
  heldBack: boolean
  patchQueued: boolean
  /** Stops following the content (set while the panel is open). */
  stopContent: (() => void) | null
}

/** `sendCounts` is the step that sends a change of the counts (it decides whether it may now). */
export function createPanelModelState(deps: PanelModelDeps, sendCounts: (panel: PanelModelState, clicks: PanelCounts) => void): PanelModelState {
  const panel: PanelModelState = {
    deps,
    now: deps.now ?? Date.now,
    streamId: newPanelStreamId(),
    counts: panelCountsFollower({ read: deps.readCounts, send: (clicks) => sendCounts(panel, clicks), frames: deps.frames }),
    revision: 0,
    activeTab: 'bag',
    collapsed: false,
    panelUiEpoch: 0,
    panelOpen: false,
    reopenGuardUntil: 0,
    emotePreview: false,
    dragging: false,
    heldBack: false,
    patchQueued: false,
    stopContent: null,
  }
  return panel
}
