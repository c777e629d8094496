// The pet page's calls into Parts that are not built yet, each under its
// owning Part's name and doing the least the page needs: the room channel
// (never in a room), the panel model push, the display switch and the update
// check. Their owners replace them here.

import { ref, type Ref } from 'vue'
import { openLoginWindow } from '../shell/modalWindows'

// ---- room channel ----

export interface RoomSocket {
  roomMode: Ref<'idle' | 'owner' | 'member'>
  currentRoomId: Ref<string>
  participants: Ref<unknown[]>
  syncAction(side: 'left' | 'right'): void
  syncEmotion(emoteId: number): void
  emitRoomDesktopChange(change: { b: number; c?: number }): void
  refreshRoomDesktop(): void
  resumeAfterNetworkOnline(): void
  /** Reports the clicks at once (the flush before a logout). */
  flushClicksNow(): Promise<void>
  dispose(): void
}

/** The room channel: never in a room, so it reports nothing and sends nothing. */
export function useRoomSocket(): RoomSocket {
  return {
    roomMode: ref('idle'),
    currentRoomId: ref(''),
    participants: ref([]),
    syncAction: () => {},
    syncEmotion: () => {},
    emitRoomDesktopChange: () => {},
    refreshRoomDesktop: () => {},
    resumeAfterNetworkOnline: () => {},
    flushClicksNow: async () => {},
    dispose: () => {},
  }
}

// ---- panel model ----

/** Streams the panel state; nobody reads it yet. */
export function pushPanelState(): void {}

/** Reloads the active panel tab's data after a login. */
export function reloadPanelTabData(): void {}

// ---- login ----

/** Opens the login flow from the pet (a logged-out chest click). */
export function openLoginFlow(): Promise<void> {
  return openLoginWindow({ intent: 'login' })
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

// ---- the display switch ----

/** Moves the pet to the next monitor. */
export function switchDisplayMonitor(): void {}
