// The pet page's part in the display switch and the desktop's changes: the
// switch's two responders and the regular desktop refresh, fed with the
// page's dock and viewport.

import type { Ref } from 'vue'
import { clampFullscreenDockPosition, type DockPosition } from '../../shell/dockGeometry'
import { getDesktopSafeInsets, getRawTaskbarInsets, refreshDesktopSafeArea } from '../../models/desktop/desktopSafeArea'
import { answerMainMonitorSwitchLayout, answerMainMonitorSwitchPrepare, listenMainMonitorSwitchLayout, listenMainMonitorSwitchPrepare } from '../../models/desktop/displaySwitch'
import { writeMainPetPlacement } from '../placement/mainPetPlacement'
import { anchorRange, placementOfDock } from '../placement/placementRatios'
import type { PetPageScope } from '../pageScope'
import { DESKTOP_REFRESH_INTERVAL_MS, useDesktopRefresh, desktopRefreshDefaults } from '../placement/useDesktopRefresh'
import { useDisplaySwitchResponders } from './useDisplaySwitchResponders'
import { holdWholeMonitor } from '../../models/desktop/petWindowFrame'

/** The window shows its whole monitor from a switch's snapshot until its layout, at most this long. */
export const SWITCH_HOLD_MS = 15_000

export interface PetDisplaySwitchDeps {
  dockPosition: Ref<DockPosition>
  petScale(): number
  layoutReady(): boolean
  /** The pet is being dragged: the refresh leaves it where the pointer holds it. */
  dragging(): boolean
  onForegroundApplicationFullscreen(fullscreen: boolean): void
  syncHitRegions(): void
}

export function usePetDisplaySwitch(deps: PetDisplaySwitchDeps) {
  const viewport = () => ({ width: window.innerWidth, height: window.innerHeight })
  const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()))

  function savePlacementNow(): void {
    if (!deps.layoutReady()) return
    const v = viewport()
    writeMainPetPlacement(placementOfDock(deps.dockPosition.value, anchorRange(deps.petScale(), v.width, v.height, getRawTaskbarInsets())))
  }

  const responders = useDisplaySwitchResponders({
    viewport,
    dock: () => ({ ...deps.dockPosition.value }),
    petScale: deps.petScale,
    refreshSafeArea: () => refreshDesktopSafeArea(),
    rawInsets: getRawTaskbarInsets,
    placeDock: (p) => {
      const v = viewport()
      deps.dockPosition.value = clampFullscreenDockPosition(p.left, p.top, deps.petScale(), v.width, v.height, getDesktopSafeInsets())
    },
    nextFrame,
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    afterLayout: () => {
      savePlacementNow()
      void nextFrame().then(() => deps.syncHitRegions())
    },
    answerPrepare: (id) => answerMainMonitorSwitchPrepare(id),
    answerLayout: (id) => answerMainMonitorSwitchLayout(id),
  })

  // A switch moves the window onto the target monitor: it shows all of it until the pet is laid
  // out there (or the hold runs out, should the switch stop half-way).
  let releaseHold: (() => void) | null = null
  let holdTimer: ReturnType<typeof setTimeout> | null = null
  function endHold(): void {
    if (holdTimer !== null) clearTimeout(holdTimer)
    holdTimer = null
    releaseHold?.()
    releaseHold = null
  }
  function prepare(request: Parameters<typeof responders.handleSwitchPrepareRequest>[0]): Promise<void> {
    endHold()
    releaseHold = holdWholeMonitor()
    holdTimer = setTimeout(endHold, SWITCH_HOLD_MS)
    return responders.handleSwitchPrepareRequest(request)
  }

  /** The switch's two requests, in the page's scope. */
  function listenDisplaySwitch(scope: PetPageScope): void {
    scope.keep('display switch', () => listenMainMonitorSwitchPrepare((request) => void prepare(request)))
    scope.keep('display switch', () =>
      listenMainMonitorSwitchLayout((request) => {
        // The window is on another monitor now: the next tick asks of its desktop.
        refresh.noteDesktopChanged()
        void responders.handleSwitchLayoutRequest(request).finally(endHold)
      }),
    )
  }

  const refresh = useDesktopRefresh({
    ...desktopRefreshDefaults,
    dockPosition: deps.dockPosition,
    petScale: deps.petScale,
    layoutReady: deps.layoutReady,
    busy: () => responders.hasSnapshot() || deps.dragging(),
    viewport,
    onForegroundApplicationFullscreen: deps.onForegroundApplicationFullscreen,
    savePlacement: savePlacementNow,
    afterDisplayModeChange: () => void nextFrame().then(() => deps.syncHitRegions()),
    syncHitRegions: deps.syncHitRegions,
  })

  /**
   * The desktop refresh in the page's scope: the taskbar, the foreground application and the monitor
   * change on their own; the native side tells the page when they may have, and a tick asks only then.
   */
  function startDesktopRefresh(scope: PetPageScope): void {
    scope.keep('desktop changes', () => refresh.listenDesktopChanges())
    scope.every(DESKTOP_REFRESH_INTERVAL_MS, () => void refresh.refreshDesktopStateOnTick())
  }

  return { listenDisplaySwitch, startDesktopRefresh, savePlacementNow, refreshDesktopState: refresh.refreshDesktopState }
}
