// The pet page's calls into Parts that are not built yet, each under its
// owning Part's name and doing the least the page needs: the room channel
// (never in a room) and what the panel asks of it, the appearance work behind
// the panel (lists, looks, presets), hit regions, placement (the dock
// laid out in the window as it is), pointer routing, the settings, tray and
// display reactions other than quitting, and the update check. Their owners
// replace them here.

import { computed, ref, type Ref } from 'vue'
import { openLoginWindow } from '../shell/modalWindows'
import { mainPetDockOriginForFullscreenCorner, type DockPosition } from '../shell/dockGeometry'
import { loadDesktopPlimSettings } from '../shell/desktopSettings'
import type { PanelRoomSummary } from './panelState'
import type { PanelAppearanceOps, PanelRoomOps } from './usePanelModel'
import type { OwnPet } from './useOwnPet'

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

// ---- room channel, as the panel sees it ----

/** The room fields the panel shows: outside a room, with the number typed so far. */
export function useRoomPanelSeams(room: RoomSocket, onlyShowSelf: Ref<boolean>): { read(): PanelRoomSummary; ops: PanelRoomOps } {
  const roomIdInput = ref('')
  const read = (): PanelRoomSummary => {
    const idle = room.roomMode.value === 'idle'
    return {
      roomIdInput: roomIdInput.value,
      currentRoomId: room.currentRoomId.value,
      roomMode: room.roomMode.value,
      participantsLength: room.participants.value.length,
      canCreateRoom: idle,
      canJoinRoom: idle,
      canLeaveRoom: !idle,
      roomMembers: [],
      localMemberId: 0,
      dockVisibleMemberIds: [],
      onlyShowSelf: onlyShowSelf.value,
    }
  }
  const ops: PanelRoomOps = {
    setRoomIdInput: (value) => void (roomIdInput.value = value),
    createRoom: async () => {},
    joinRoom: async () => {},
    leaveRoom: async () => true,
    clearRoomPets: () => {},
    toggleRoomMember: () => {},
    setOnlyShowSelf: (value) => void (onlyShowSelf.value = value),
  }
  return { read, ops }
}

// ---- own pet appearance: lists, looks, presets, new marks, emote preview ----

/** The appearance state the panel shows beyond the own pet's bag: empty lists, nothing marked new. */
export function useAppearancePanelSeams(ownPet: OwnPet) {
  const atlasList = ref<unknown[]>([])
  const atlasListLoading = ref(false)
  const atlasListStatus = ref<'idle' | 'ready' | 'failed'>('idle')
  const presetList = ref<unknown[]>([])
  const presetListLoading = ref(false)
  const bagNewAssetIds = ref<number[]>([])
  const emotePreview = ref(false)
  const ops: PanelAppearanceOps = {
    loadBagList: () => ownPet.loadBagList(),
    loadAtlasList: () => {},
    loadPresetList: () => {},
    atlasListStatus: () => atlasListStatus.value,
    selectAppearance: () => {},
    collectChange: () => {},
    dismissAllNewAssets: () => {},
    createPresetFromCurrent: () => {},
    deletePresetById: () => {},
    applyPreset: () => {},
    reorderEmotes: () => {},
    reloadBagMarkingGrown: () => ownPet.loadBagList(),
    setEmotePreview: (active) => void (emotePreview.value = active),
  }
  return { atlasList, atlasListLoading, atlasListStatus, presetList, presetListLoading, bagNewAssetIds, emotePreview, ops }
}

// ---- hit regions, placement and pointer routing ----

/** Declares the drawn and clickable rectangles to the native side. */
export function syncHitRegions(): void {}

/**
 * Places the dock at the stored corner of the window as it is (no monitor or taskbar handling yet).
 * Once the placement fits the window to its monitor, the page starts the desktop refresh here:
 * `refreshDesktopState` of `usePetDisplaySwitch` at mount, every `DESKTOP_REFRESH_INTERVAL_MS` and on resize.
 */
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
export { switchDisplayMonitor } from './displaySwitch'
