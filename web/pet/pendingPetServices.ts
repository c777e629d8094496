// The pet page's calls into Parts that are not built yet, each under its
// owning Part's name and doing the least the page needs: the panel model push, hit regions, placement (the dock
// laid out in the window as it is), pointer routing, the settings, tray and
// display reactions other than quitting, and the update check. Their owners
// replace them here.

import { computed } from 'vue'
import { openLoginWindow } from '../shell/modalWindows'
import { mainPetDockOriginForFullscreenCorner, type DockPosition } from '../shell/dockGeometry'
import { loadDesktopPlimSettings } from '../shell/desktopSettings'

// ---- panel model ----

/** Streams the panel state; nobody reads it yet. */
export function pushPanelState(): void {}

/** Reloads the active panel tab's data after a login. */
export function reloadPanelTabData(): void {}

// ---- hit regions, placement and pointer routing ----

/** Declares the drawn and clickable rectangles to the native side. */
export function syncHitRegions(): void {}

/** Places the dock at the stored corner of the window as it is (no monitor or taskbar handling yet). */
export function applyMainWindowPlacement(viewportWidth: number, viewportHeight: number, petScale: number): DockPosition {
  const { position } = loadDesktopPlimSettings()
  return mainPetDockOriginForFullscreenCorner(position, petScale, viewportWidth, viewportHeight, { left: 0, top: 0, right: 0, bottom: 0 })
}

/** Routes a native press to the page's elements (the chest buttons, the pet). */
export function routeNativePointerPress(_payload: unknown): void {}

/** Starts the release path of a native left release. */
export function routeNativePointerRelease(_payload: unknown): void {}

/** Follows a native pointer move (hover, drags). */
export function routeNativePointerMove(_payload: unknown): void {}

/** Whether the pointer is over the own pet (makes hidden chests show). */
export const pointerOverPet = computed(() => false)

/** Opens the login flow from the pet (a logged-out chest click). */
export function openLoginFlow(): Promise<void> {
  return openLoginWindow({ intent: 'login' })
}

// ---- settings, tray and display reactions ----

/** Follows the settings broadcasts, tray commands other than quitting and display changes. */
export function listenPetSettingsAndDisplay(): Array<Promise<() => void>> {
  return []
}

// ---- update check and force-update lock ----

export { isForceUpdateLocked } from '../shell/forceUpdateLock'

export function scheduleSilentAppUpdateCheck(_delayMs = 5000): void {}

export function stopSilentAppUpdateCheck(): void {}

export function setUpdaterAssetsHost(_host: string): void {}

/** Whether this build runs the update check: none does while the check above does nothing. */
export function isAppUpdaterEnabled(): boolean {
  return false
}

// ---- the tray's shortcuts and the display switch ----

/** Game mode from the shortcut; the settings reactions own it. */
export function setGameModeFromShortcut(): void {}

/** Moves the pet to the next monitor. */
export function switchDisplayMonitor(): void {}
