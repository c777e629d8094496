// The pet page's part in the display switch and the desktop's changes: the
// switch's two responders and the regular desktop refresh, fed with the
// page's dock and viewport.

import type { Ref } from 'vue'
import { clampFullscreenDockPosition, type DockPosition } from '../../shell/dockGeometry'
import type { UnlistenFn } from '../../shell/bridge'
import { getDesktopSafeInsets, getRawTaskbarInsets, refreshDesktopSafeArea } from '../placement/desktopSafeArea'
import { answerMainMonitorSwitchLayout, answerMainMonitorSwitchPrepare, listenMainMonitorSwitchLayout, listenMainMonitorSwitchPrepare } from './displaySwitch'
import { writeMainPetPlacement } from '../placement/mainPetPlacement'
import { anchorRange, placementOfDock } from '../placement/placementRatios'
import { useDesktopRefresh, desktopRefreshDefaults } from '../placement/useDesktopRefresh'
import { useDisplaySwitchResponders } from './useDisplaySwitchResponders'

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

  function listenDisplaySwitch(): Array<Promise<UnlistenFn>> {
    return [
      listenMainMonitorSwitchPrepare((request) => void responders.handleSwitchPrepareRequest(request)),
      listenMainMonitorSwitchLayout((request) => void responders.handleSwitchLayoutRequest(request)),
    ]
  }

  const { refreshDesktopState } = useDesktopRefresh({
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

  return { listenDisplaySwitch, savePlacementNow, refreshDesktopState }
}
