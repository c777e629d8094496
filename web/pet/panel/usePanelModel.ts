// The panel's model on the pet page: builds and streams `PanelState` while
// the panel is open (plus one push with a new epoch when it closes), sends
// one room patch per script turn, holds pushes back during a room-pet drag,
// opens, closes and toggles the panel window, and carries out the panel's
// actions (appearance work through the appearance seams).

import { nextTick, toRaw, watch } from 'vue'
import type { FrameScheduler } from '../../models/counting/frameSampled'
import { isPanelTab } from '../../models/panel/panelBridge'
import { panelCountsFollower, type PanelCounts, type PanelCountsUpdate } from '../../models/panel/panelCounts'
import { assemblePanelState, newPanelStreamId, readPanelAction, type PanelAction, type PanelContent, type PanelRoomSummary, type PanelState } from '../../models/panel/panelState'

export const PANEL_REOPEN_GUARD_MS = 400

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

export function usePanelModel(deps: PanelModelDeps) {
  const now = deps.now ?? Date.now
  const streamId = newPanelStreamId()
  let revision = 0
  let activeTab = 'bag'
  let collapsed = false
  let panelUiEpoch = 0
  let panelOpen = false
  let reopenGuardUntil = 0
  let emotePreview = false
  let dragging = false
  let heldBack = false
  let patchQueued = false

  // Any change of what the panel shows is one push after the render; the
  // watcher batches a burst of changes in one script turn into one push. The
  // content is read and walked only while the panel is open. The counts,
  // which every counted click changes, are followed on their own and sent
  // as a small update at most once a frame.
  let stopContent: (() => void) | null = null
  const counts = panelCountsFollower({ read: deps.readCounts, send: pushCounts, frames: deps.frames })
  function followContent(open: boolean): void {
    counts.follow(open)
    if (open) stopContent ??= watch(deps.readContent, () => pushPanelState(), { deep: true })
    else {
      stopContent?.()
      stopContent = null
    }
  }

  // The bridge serialises the state: plain values serialise many times faster than reactive proxies.
  const plain = <T extends object>(record: T): T =>
    Object.fromEntries(Object.entries(toRaw(record)).map(([key, value]) => [key, toRaw(value)])) as T

  function buildPanelState(): PanelState {
    revision += 1
    const clicks = deps.readCounts()
    counts.carried(clicks)
    return assemblePanelState({ streamId, revision, activeTab, collapsed, panelUiEpoch }, plain(deps.readContent()), plain(deps.readRoom()), clicks)
  }

  function pushCounts(clicks: PanelCounts): void {
    if (!panelOpen) return
    // The drop pushes the whole state instead.
    if (dragging) {
      heldBack = true
      return
    }
    revision += 1
    counts.carried(clicks)
    deps.emitCounts({ streamId, revision, ...clicks })
  }

  function pushPanelState(): void {
    if (!panelOpen) return
    if (dragging) {
      heldBack = true
      return
    }
    deps.emitState(buildPanelState())
  }

  function pushPanelStateWithEpoch(): void {
    panelUiEpoch += 1
    deps.emitState(buildPanelState())
  }

  function schedulePanelRoomPatch(): void {
    if (patchQueued) return
    patchQueued = true
    queueMicrotask(() => {
      patchQueued = false
      if (!panelOpen) return
      // The drop pushes the whole state instead.
      if (dragging) {
        heldBack = true
        return
      }
      deps.emitPatch(deps.readRoom())
    })
  }

  function setEmotePreview(active: boolean): void {
    if (emotePreview === active) return
    emotePreview = active
    deps.appearance.setEmotePreview(active)
  }

  /** Begins or ends a room-pet drag; the drop sends one push, with whatever the drag held back. */
  function setRoomPetDragging(active: boolean): void {
    const dropped = dragging && !active
    dragging = active
    if (!dropped) return
    heldBack = false
    pushPanelState()
  }

  function loadPanelTabData(tab: string = activeTab): void {
    if (!panelOpen) return
    const a = deps.appearance
    if (tab === 'bag') {
      a.loadBagList()
      a.loadPresetList()
    } else if (tab === 'atlas') {
      a.loadBagList()
      a.loadAtlasList()
    } else if (tab === 'exchange') {
      a.loadBagList()
      if (deps.isLoggedIn() && a.atlasListStatus() !== 'ready') a.loadAtlasList()
    }
  }

  const afterRender = (work: () => void) => void nextTick(work)

  async function openPanel(tab?: string): Promise<void> {
    if (deps.locked()) {
      deps.toast('update_force_lock_hint')
      return
    }
    if (tab !== undefined) activeTab = tab
    collapsed = false
    panelOpen = true
    followContent(true)
    try {
      await deps.openWindow(activeTab)
    } catch (error) {
      console.warn(tab === undefined ? '[panel] open failed' : '[panel] open tab failed', error)
      deps.reportAlert('desktop:panel_open_failed')
      void deps.logDiagnostic(
        'DESKTOP',
        'operation_failed',
        { operation: 'panel_open', tab: activeTab, reason_code: deps.diagnosticErrorCode(error) },
        'error',
      )
      panelOpen = false
      followContent(false)
      return
    }
    if (tab === undefined || tab === 'bag' || tab === 'atlas' || tab === 'exchange') loadPanelTabData()
    pushPanelState()
    deps.onPanelOpened()
    deps.syncHitRegions()
  }

  function markClosed(): void {
    panelOpen = false
    followContent(false)
    setEmotePreview(false)
    pushPanelStateWithEpoch()
    deps.syncHitRegions()
  }

  async function closePanel(): Promise<void> {
    try {
      await deps.closeWindow()
    } catch (error) {
      console.warn('[panel] close failed', error)
      void deps.logDiagnostic('DESKTOP', 'operation_failed', { operation: 'panel_close', reason_code: deps.diagnosticErrorCode(error) }, 'warn')
    }
    markClosed()
  }

  function togglePanelFromToolbar(): Promise<void> {
    if (panelOpen) return closePanel()
    if (now() < reopenGuardUntil) return Promise.resolve()
    return openPanel()
  }

  function onPanelWindowClosed(): void {
    reopenGuardUntil = now() + PANEL_REOPEN_GUARD_MS
    markClosed()
  }

  function onPanelRequestLogin(): void {
    if (deps.locked()) return
    void closePanel().then(() => deps.openLoginFlow())
  }

  async function raiseAfterRoomLeft(): Promise<void> {
    if (!panelOpen) return
    pushPanelState()
    try {
      await deps.raiseWindow()
    } catch (error) {
      console.warn('[panel] raise after leave room failed', error)
    }
  }

  async function roomNeedsLogin(): Promise<boolean> {
    if (deps.isLoggedIn()) return false
    await closePanel()
    deps.openLoginFlow()
    return true
  }

  async function handlePanelAction(raw: unknown): Promise<void> {
    const action: PanelAction | null = readPanelAction(raw)
    if (action === null) return
    const a = deps.appearance
    switch (action.type) {
      case 'ready':
        loadPanelTabData()
        pushPanelState()
        return
      case 'tab-click':
        if (action.key === 'toggle') {
          collapsed = !collapsed
          afterRender(() => {
            pushPanelState()
            deps.syncHitRegions()
          })
        } else if (isPanelTab(action.key) && action.key !== activeTab) {
          activeTab = action.key
          if (action.key === 'bag' || action.key === 'atlas' || action.key === 'exchange') loadPanelTabData()
          afterRender(() => {
            pushPanelState()
            deps.syncHitRegions()
          })
        }
        return
      case 'set-pet-hidden':
        if (!deps.locked()) deps.setPetVisible(!action.hidden)
        return
      case 'set-room-id-input':
        deps.room.setRoomIdInput(action.value)
        pushPanelState()
        return
      case 'create-room':
        deps.track('create_room_click')
        if (!(await roomNeedsLogin())) await deps.room.createRoom()
        return
      case 'join-room':
        deps.track('join_room_click')
        if (!(await roomNeedsLogin())) await deps.room.joinRoom()
        return
      case 'leave-room': {
        deps.track('leave_room_click', deps.currentRoomId())
        let left = false
        try {
          left = await deps.room.leaveRoom()
        } catch (error) {
          console.warn('[panel] leave room failed', error)
        }
        if (left) deps.room.clearRoomPets()
        await raiseAfterRoomLeft()
        return
      }
      case 'toggle-room-member':
        deps.room.toggleRoomMember(action.memberId)
        return
      case 'set-only-show-self':
        deps.room.setOnlyShowSelf(action.value)
        deps.syncHitRegions()
        try {
          deps.persistOnlyShowSelf(action.value)
        } catch (error) {
          console.warn('[ROOM] 保存仅显示自己设置失败', error)
        }
        return
      case 'select-appearance':
        await a.selectAppearance(action.item)
        return
      case 'collect-change':
        await a.collectChange(action.payload)
        return
      case 'dismiss-all-new-assets':
        await a.dismissAllNewAssets()
        return
      case 'create-preset':
        await a.createPresetFromCurrent()
        return
      case 'delete-preset':
        await a.deletePresetById(action.presetId)
        return
      case 'apply-preset':
        await a.applyPreset(action.preset)
        return
      case 'retry-synthesis-atlas':
        if (deps.isLoggedIn()) await a.loadAtlasList()
        return
      case 'synthesis-success':
      case 'redeem-success':
        await a.reloadBagMarkingGrown()
        return
      case 'emote-preview-active':
        if (action.active && deps.locked()) return
        setEmotePreview(action.active)
        return
      case 'reorder-emotes':
        await a.reorderEmotes(action.emoteAssetIds)
        return
      case 'clear-local-clicks':
        await deps.clearLocalClicks(action.reportedGrossTotal, action.cuid)
        pushPanelState()
        return
    }
  }

  const runAction = (raw: unknown) =>
    handlePanelAction(raw).catch((error: unknown) => console.warn('[panel] action failed', error))

  // Any change of the room is one patch per script turn.
  const stopRoom = watch(deps.readRoom, () => schedulePanelRoomPatch(), { deep: true })
  const stopIdle = watch(
    () => deps.readRoom().roomMode,
    (mode, before) => {
      if (mode !== 'idle' || before === 'idle') return
      deps.room.clearRoomPets()
      void raiseAfterRoomLeft()
    },
  )

  function dispose(): void {
    followContent(false)
    stopRoom()
    stopIdle()
  }

  return {
    streamId,
    isPanelOpen: () => panelOpen,
    activeTab: () => activeTab,
    isEmotePreview: () => emotePreview,
    buildPanelState,
    pushPanelState,
    pushPanelStateWithEpoch,
    schedulePanelRoomPatch,
    loadPanelTabData,
    openPanel,
    closePanel,
    togglePanelFromToolbar,
    onPanelWindowClosed,
    onPanelRequestLogin,
    handlePanelAction,
    runAction,
    setRoomPetDragging,
    dispose,
  }
}

export type PanelModel = ReturnType<typeof usePanelModel>
