// The pet page's placement, hit regions, hover fade, content bounds and
// native pointer routing, created together and bound to each other: the
// dock follows routed pointer moves, the regions follow the dock, and the
// place of the pet is stored after it moved.

import { nextTick, ref, watch, type Ref } from 'vue'
import { getBridge } from '../../shell/bridge'
import { pointerCommands } from '../../shell/commands/mainWindow'
import type { ScreenSafeInsets } from '../../shell/dockGeometry'
import { MAIN_PET_FULLSCREEN_SHELL, MAIN_PET_NATIVE_INPUT_POC } from '../../shell/desktopSettings'
import { reportAlert } from '../../services/alertReport'
import { diagnosticErrorCode, logDiagnostic } from '../../services/diagnosticLog'
import { ensureMainFullscreenShell } from './mainFullscreenShell'
import { applyMainWindowPlacement, clampMainWindowToMonitor } from '../../models/desktop/mainWindowShell'
import { relayoutMainWindow } from './mainWindowRelayout'
import { readMainPetPlacement, writeMainPetPlacement } from './mainPetPlacement'
import { anchorRange, dockOfPlacement, placementOfDock } from './placementRatios'
import { useHoverAutoHide } from './useHoverAutoHide'
import { useMainDockPlacement } from './useMainDockPlacement'
import { currentPetScale, useMainHitRegion, type RegionSyncMetrics } from './hitRegion'
import { useMainWindowContentBounds } from './useMainWindowContentBounds'
import { useNativePointerRouting, type DockMenuFlags, type NativePointerRoutingOptions } from './pointerRouting'
import { holdWholeMonitor, useWindowFrame } from '../../models/desktop/petWindowFrame'

/** A drag that moved the pet is stored this long after it ended. */
export const PLACEMENT_SAVE_AFTER_DRAG_MS = 380
/** No desktop safe area is read yet: the pet may use the whole monitor. */
export const NO_SAFE_INSETS: Readonly<ScreenSafeInsets> = Object.freeze({ left: 0, top: 0, right: 0, bottom: 0 })

export interface PetPointerWiringOptions {
  petDock: Readonly<Ref<HTMLElement | null>>
  /** The pet is shown and laid out. */
  petDockVisible: Readonly<Ref<boolean>>
  /** The page's game-mode input flags (the whole pet ignores input; only the chests take it). */
  windowPassthrough: () => boolean
  chestOnlyInput: () => boolean
  /** The desktop setting that keeps the pet from being dragged. */
  dragDisabled: () => boolean
  hoverAutoHide: Readonly<Ref<boolean>>
  isForceUpdateLocked: () => boolean
  layoutReady: () => boolean
  dockMenu: DockMenuFlags
  /** A press on the pet that did not move it. */
  onDockClick?: () => void
  /** Whether the emote fan is shown (its dots take the hover). */
  emotionFanVisible?: () => boolean
  onRegionSync?: (metrics: RegionSyncMetrics) => void
  shouldCollectVisualRegionCandidates?: () => boolean
  /** The room members' pets the routing drags and fades. */
  room?: NativePointerRoutingOptions['room']
}

export function usePetPointerWiring(options: PetPointerWiringOptions) {
  const bridge = getBridge()
  const appliedScale = () => Math.round(currentPetScale() * 100)
  const safeInsets = () => NO_SAFE_INSETS
  let placementSave: ReturnType<typeof setTimeout> | null = null
  let disposed = false

  async function restoreFullscreenMainPassthrough(): Promise<void> {
    try {
      await pointerCommands.setMainForceCursorIgnore({ enabled: true }, bridge)
    } catch (error) {
      console.warn('[main] restore main WebView passthrough failed', error)
      reportAlert('desktop:passthrough_sync_failed')
      void logDiagnostic(
        'DESKTOP',
        'operation_failed',
        { operation: 'restore_webview_passthrough', reason_code: diagnosticErrorCode(error) },
        'warn',
      )
    }
  }

  // The placement reaches the hit regions through these late-bound calls: each needs the other.
  let hit: ReturnType<typeof useMainHitRegion> | null = null
  const placement = useMainDockPlacement({
    petDockRef: options.petDock,
    syncMainHitRegion: (request) => hit?.syncMainHitRegion(request) ?? Promise.resolve(),
    beginFullscreenDragHitFreeze: () => hit?.beginFullscreenDragHitFreeze(),
    followFullscreenDragHitByDelta: (dx, dy) => hit?.followFullscreenDragHitByDelta(dx, dy),
    endFullscreenDragHitFreeze: () => hit?.endFullscreenDragHitFreeze(),
    beginFullscreenDockSnapHitFreeze: (dx, dy) => hit?.beginFullscreenDockSnapHitFreeze(dx, dy),
    restoreFullscreenMainPassthrough,
    onDockClick: () => options.onDockClick?.(),
    onDockDragEnd: (moved) => {
      if (moved) schedulePlacementSave(PLACEMENT_SAVE_AFTER_DRAG_MS)
    },
    isInteractionLocked: options.isForceUpdateLocked,
    isPetDragLocked: options.dragDisabled,
    safeInsets,
  })
  const regions = useMainHitRegion({
    appWindow: () => (bridge.available ? bridge.getCurrentWindow() : null),
    petDockRef: options.petDock,
    panelWindowVisible: () => false,
    windowPassthrough: options.windowPassthrough,
    chestOnlyInput: options.chestOnlyInput,
    petDockVisible: options.petDockVisible,
    getRoomPlimElements: () =>
      [...document.querySelectorAll('[data-room-plim-id][data-room-plim-positioned="true"]')].filter(
        (element) => element.getAttribute('data-room-plim-ui-hidden') !== 'true',
      ),
    onRegionSync: options.onRegionSync,
    shouldCollectVisualRegionCandidates: options.shouldCollectVisualRegionCandidates,
    afterSync: () => void frame.syncWindowFrame(),
  })
  hit = regions
  const petAutoHidden = ref(false)
  const hover = useHoverAutoHide({
    enabled: options.hoverAutoHide,
    petAutoHidden,
    petDockRef: options.petDock,
    petDockVisible: options.petDockVisible,
    draggingDock: placement.draggingDock,
    isInteractionLocked: options.isForceUpdateLocked,
  })
  const contentBounds = useMainWindowContentBounds({
    petDockRef: options.petDock,
    petDockVisible: options.petDockVisible,
    snapDockToContentOrigin: placement.snapDockToContentOrigin,
    dockLeft: placement.dockLeft,
    dockTop: placement.dockTop,
    ensureMainFullscreenShell: () => ensureMainFullscreenShell(bridge),
  })
  const routing = useNativePointerRouting({
    petDockRef: options.petDock,
    petDockVisible: options.petDockVisible,
    windowPassthrough: options.windowPassthrough,
    chestOnlyInput: options.chestOnlyInput,
    dragDisabled: options.dragDisabled,
    isForceUpdateLocked: options.isForceUpdateLocked,
    dockMenu: options.dockMenu,
    dock: placement,
    onGlobalMouseMove: hover.onGlobalMouseMove,
    syncMainHitRegion: () => regions.syncMainHitRegion(),
    emotionFanVisible: options.emotionFanVisible,
    room: options.room,
  })

  // The window shows its whole monitor while anything can move across it: the own pet held or
  // gliding, room members' pets, the layout before it is done.
  const wantWhole = () =>
    !options.layoutReady() ||
    placement.draggingDock.value ||
    placement.snapping.value ||
    options.room?.isDraggingRoomPet() === true ||
    document.querySelector('[data-room-plim-id]') !== null
  const frame = useWindowFrame({
    wantWhole,
    dock: () => ({ left: placement.dockLeft.value, top: placement.dockTop.value }),
    petScale: currentPetScale,
    bridge,
  })
  // A drag or a glide starts: the monitor is shown before the pet leaves the frame.
  watch([placement.draggingDock, placement.snapping], () => void frame.syncWindowFrame())

  const range = () => anchorRange(appliedScale(), window.innerWidth, window.innerHeight, safeInsets())

  function savePlacementNow(): void {
    if (!options.layoutReady()) return
    writeMainPetPlacement(placementOfDock({ left: placement.dockLeft.value, top: placement.dockTop.value }, range()))
  }

  function cancelPlacementSave(): void {
    if (placementSave !== null) clearTimeout(placementSave)
    placementSave = null
  }

  function schedulePlacementSave(delayMs = 0): void {
    cancelPlacementSave()
    placementSave = setTimeout(() => {
      placementSave = null
      savePlacementNow()
    }, delayMs)
  }

  function restorePlacement(): void {
    const stored = readMainPetPlacement()
    if (!stored) return
    const dock = dockOfPlacement(stored, range())
    placement.snapDockToContentOrigin(dock.left, dock.top)
  }

  /** The window on top of the others, the dock in the stored corner of the work area. */
  const applyCornerPlacement = () => applyMainWindowPlacement({ snapDockToContentOrigin: placement.snapDockToContentOrigin }, bridge)

  /** The window layout at mount: the stored corner, then the stored place, then the regions. */
  async function layOutWindow(): Promise<void> {
    const release = holdWholeMonitor()
    try {
      // The page may go while a step waits for the native side: the window is not laid out after that.
      await contentBounds.syncMainWindowContentBoundsNow({ relocate: false })
      if (disposed) return
      await applyCornerPlacement()
      if (disposed) return
      restorePlacement()
      placement.onWindowResize()
      void regions.syncMainHitRegion()
      await routing.refreshWindowOrigin(true)
    } finally {
      release()
    }
  }

  /** The window moved or changed size: the dock, the regions and the origin cache follow. */
  function onWindowBoundsChanged(): void {
    void nextTick(() =>
      requestAnimationFrame(() => {
        placement.onWindowResize()
        void routing.refreshWindowOrigin(true)
      }),
    )
  }

  /** Lays the window out again after a change of size, of corner or of anything else. */
  async function relayout(reason?: string): Promise<void> {
    const release = holdWholeMonitor()
    try {
      await relayoutWithin(reason)
    } finally {
      release()
    }
  }

  function relayoutWithin(reason?: string): Promise<void> {
    return relayoutMainWindow(
      {
        nextRenderAndFrame: () => nextTick().then(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()))),
        suspendContentBoundsRelocate: (ms) => contentBounds.suspendContentBoundsRelocate(ms),
        syncContentBounds: (request) => contentBounds.syncMainWindowContentBoundsNow(request),
        applyCornerPlacement,
        clampToMonitor: () => clampMainWindowToMonitor(bridge),
        onWindowResize: () => placement.onWindowResize(),
        syncHitRegions: () => void regions.syncMainHitRegion(),
        invalidateHoverRects: () => hover.invalidateScreenRectCache(),
        schedulePlacementSave: () => schedulePlacementSave(),
      },
      reason,
    )
  }

  /** Unmount: the place is stored at once, every timer and freeze ends. */
  function dispose(): void {
    disposed = true
    cancelPlacementSave()
    savePlacementNow()
    regions.endRoomPlimDragHitFreeze()
    regions.disposeEmotionFanSyncTimer()
    contentBounds.disposeMainWindowContentBounds()
    frame.disposeWindowFrame()
    // Nothing of the pet is drawn any more: the window must not keep taking the pointer where it stood.
    const cleared = { regions: [], inputRegions: [], updateNativeInput: true, windowPassthrough: false }
    pointerCommands
      .setMainHitRegion({ payload: { ...cleared, nativeInput: MAIN_PET_FULLSCREEN_SHELL && MAIN_PET_NATIVE_INPUT_POC } }, bridge)
      .catch((error: unknown) => console.warn('[PLIM-PASSTHROUGH] clearing the regions failed', error))
  }

  return {
    placement,
    regions,
    routing,
    hover,
    petAutoHidden,
    syncHitRegions: () => void regions.syncMainHitRegion(),
    layOutWindow,
    onWindowBoundsChanged,
    schedulePlacementSave,
    savePlacementNow,
    relayoutMainWindow: relayout,
    dispose,
  }
}

export type PetPointerWiring = ReturnType<typeof usePetPointerWiring>
