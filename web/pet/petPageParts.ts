// The pet page's parts, built top to bottom, each from the parts above it:
// counting, the settings reactions, the pointer wiring, the size queue, the
// display switch, the own pet, the room, the panel, the emotes, the chests
// and the session. Where a part needs one built after it, it holds a named
// link (partLinks.ts) that is connected as soon as that part exists.

import { computed, type Ref } from 'vue'
import { reportSendSticker } from '../analytics/tracking'
import { activityInfo, openChest } from '../services/apiEndpoints'
import { unwrapApiData } from '../services/apiClient'
import { reportAlert } from '../services/alertReport'
import { setUpdaterAssetsHost } from '../services/appUpdate'
import { getUserAccessoryAssetId, getUserCharacterAssetId, getUserEmoteAssets, resolveChestRewardImageUrl } from '../services/appearanceAssets'
import { ensureAppearanceAssetCatalog } from '../services/appearanceCatalog'
import { diagnosticErrorCode, logDiagnostic } from '../services/diagnosticLog'
import { codeError, parseApiErrorCode, showApiErrorToast } from '../services/errcode'
import { loginService } from '../services/login'
import { networkSnapshot } from '../services/networkMonitor'
import { TOKEN_COOKIE } from '../services/tokenRenewal'
import type { RoomSocket } from '../services/useRoomSocket'
import { getCookie } from '../shell/cookie'
import type { DesktopPlimSettings } from '../shell/desktopSettings'
import type { DockPosition } from '../shell/dockGeometry'
import { isForceUpdateLocked } from '../shell/forceUpdateLock'
import { i18n } from '../shell/i18n'
import { openLoginWindow } from '../shell/modalWindows'
import { loadRemoteDictionary, setDictionaryAssetsHost } from '../services/remoteDictionary'
import { syncNativeMenuLocale } from '../services/nativeMenu'
import { showToast } from '../services/toast'
import type { OwnEmotes } from './appearance/useOwnEmotes'
import { useOwnEmotes } from './appearance/useOwnEmotes'
import { useOwnPet } from './appearance/useOwnPet'
import { persistKeyPressClickCount } from '../models/counting/cumulativeClickStorage'
import type { GlobalStore } from '../models/counting/globalStore'
import { serverNow, syncServerClock } from './counting/serverClock'
import { useChests } from './counting/chests'
import { useClickCounting } from './counting/useClickCounting'
import { usePetSession, type ActivityReply, type PetSession } from './counting/usePetSession'
import { petTracking } from './diagnostics/petTracking'
import type { PointerDiagnosticsRecorder } from './diagnostics/pointerDiagnosticsRecorder'
import { usePetDisplaySwitch } from './displaySwitch/usePetDisplaySwitch'
import { usePetPanel } from './panel/usePetPanel'
import { partLink } from './partLinks'
import { createPetScaleQueue, pagePetScaleQueueDeps } from './placement/petScaleQueue'
import type { DockMenuFlags, NativePointerRoutingOptions } from './placement/pointerRouting'
import { usePetPointerWiring, type PetPointerWiring } from './placement/usePetPointerWiring'
import { applyOwnRoomDesktopChange, usePetRoom } from './room/usePetRoom'
import { gameModeInputMode, usePetSettingsReactions } from './settings/usePetSettingsReactions'
import { nextEmoteBubbleOffset } from './widgets/emoteBubbleOffset'

/** What the page learns at mount and the parts read when they act. */
export interface PetPageHost {
  /** The build takes F5 and the devtools hotkeys. */
  devtoolsHotkeys: boolean
  /** F5 is bound as an application shortcut. */
  f5BoundAsShortcut: boolean
  /** Internal-testing builds only, made at mount once the build says so. */
  pointerRecorder: PointerDiagnosticsRecorder | null
}

export interface PetPageBase {
  store: GlobalStore
  /** Reactive: the room's pets follow `onlyShowSelf` as the panel changes it. */
  settings: DesktopPlimSettings
  host: PetPageHost
  layoutReady: Ref<boolean>
  startupPending: Ref<boolean>
  petDock: Ref<HTMLElement | null>
}

type InputMode = ReturnType<typeof gameModeInputMode>
type RoomPetPointer = NonNullable<NativePointerRoutingOptions['room']>

export function buildPetPageParts(base: PetPageBase) {
  const { store, settings, host, layoutReady, startupPending, petDock } = base
  const t = (key: string) => i18n.global.t(key)
  const ownId = () => (typeof store.userInfo?.id === 'number' ? store.userInfo.id : 0)

  // Each link says which later part an earlier one reaches, and why.
  /** A tap of the own pet is relayed to the room. */
  const roomRelay = partLink<Pick<RoomSocket, 'syncAction'>>('room relay')
  /** Showing, hiding and the regions' owner: the reactions sync the regions the pointer wiring draws. */
  const hitRegions = partLink<Pick<PetPointerWiring, 'syncHitRegions'>>('hit regions')
  /** A dragged member's pet tells the panel. */
  const panelLink = partLink<{ setRoomPetDragging(active: boolean): void }>('panel')
  /** Game mode and hiding close the fan; a click on the pet opens it; its dots take the hover. */
  const emoteFan = partLink<Pick<OwnEmotes, 'closeFan' | 'toggleEmotionMenu' | 'fanVisible'>>('emote fan')
  /** The pointer wiring's input flags follow game mode and whether a chest can be clicked. */
  const inputMode = partLink<Readonly<Ref<InputMode>>>('input mode')
  /** The pointer routing drags and fades the room members' pets. */
  const roomPets = partLink<RoomPetPointer>('room pets')
  /** The panel refreshes the activity; the chests wait for the session's login refresh and server time. */
  const session = partLink<Pick<PetSession, 'refreshActivityConfig' | 'loginRefresh' | 'serverTimeConfirmed'>>('session')

  const counting = useClickCounting({
    store,
    locked: isForceUpdateLocked,
    devtoolsHotkeys: () => host.devtoolsHotkeys,
    f5BoundAsShortcut: () => host.f5BoundAsShortcut,
    syncAction: (side) => roomRelay.get().syncAction(side),
    saveAndReload: () => void persistKeyPressClickCount().then(() => window.location.reload()),
  })
  const dockMenu = dockMenuFlags(counting.setDockMenuOpen)

  const reactions = usePetSettingsReactions({
    settings,
    isForceUpdateLocked,
    syncHitRegions: () => hitRegions.get().syncHitRegions(),
    closeEmoteMenu: () => emoteFan.get().closeFan(),
  })
  const petVisible = reactions.state.petVisible
  const petDockVisible = computed(() => petVisible.value && layoutReady.value)

  const pointer = usePetPointerWiring({
    petDock,
    petDockVisible,
    windowPassthrough: () => inputMode.get().value.windowPassthrough,
    chestOnlyInput: () => inputMode.get().value.chestOnlyInput,
    dragDisabled: () => reactions.state.dragDisabled.value,
    hoverAutoHide: reactions.hoverAutoHide,
    isForceUpdateLocked,
    layoutReady: () => layoutReady.value,
    dockMenu,
    onDockClick: () => emoteFan.get().toggleEmotionMenu(),
    emotionFanVisible: () => emoteFan.get().fanVisible.value,
    onRegionSync: (m) =>
      host.pointerRecorder?.recordRgnSync(m.regionCount, m.candidateRegionCount, m.nativeInputRegionCount, m.nativeInputUpdated, m.rgnBuildDurationMs, m.nativeHitRegionDurationMs),
    shouldCollectVisualRegionCandidates: () => host.pointerRecorder !== null,
    room: {
      isDesktopPet: (id) => roomPets.get().isDesktopPet(id),
      beginRoomPetDrag: (id, element, x, y) => roomPets.get().beginRoomPetDrag(id, element, x, y),
      moveRoomPetDrag: (x, y) => roomPets.get().moveRoomPetDrag(x, y),
      endRoomPetDrag: () => roomPets.get().endRoomPetDrag(),
      isDraggingRoomPet: () => roomPets.get().isDraggingRoomPet(),
      updateRoomPetHover: (x, y, id) => roomPets.get().updateRoomPetHover(x, y, id),
    },
  })
  hitRegions.connect(pointer)

  const petScale = createPetScaleQueue(
    pagePetScaleQueueDeps({
      initialScale: settings.petScale,
      afterPetScaleApplied: (percent) => pointer.placement.afterPetScaleApplied(percent),
      scheduleHitRegionSyncCoalesced: () => pointer.regions.scheduleRoomPlimHitRegionSyncCoalesced(),
      syncHitRegions: () => pointer.syncHitRegions(),
      relayout: (reason) => void pointer.relayoutMainWindow(reason),
      schedulePlacementSave: () => pointer.schedulePlacementSave(),
    }),
  )

  // The display switch moves the dock the pointer wiring owns.
  const dockPosition = computed<DockPosition>({
    get: () => ({ left: pointer.placement.dockLeft.value, top: pointer.placement.dockTop.value }),
    set: (p) => {
      pointer.placement.dockLeft.value = p.left
      pointer.placement.dockTop.value = p.top
    },
  })
  const displaySwitch = usePetDisplaySwitch({
    dockPosition,
    petScale: () => petScale.appliedScale(),
    layoutReady: () => layoutReady.value,
    dragging: () => pointer.placement.draggingDock.value || petScale.dragRunning(),
    onForegroundApplicationFullscreen: (fullscreen) => reactions.applyAutoGameModeForFullscreen(fullscreen),
    syncHitRegions: () => pointer.syncHitRegions(),
  })

  const ownPet = useOwnPet(store)

  const petRoom = usePetRoom({
    settings,
    petScale: () => petScale.appliedScale(),
    hoverAutoHide: () => reactions.hoverAutoHide.value,
    dragDisabled: () => reactions.state.dragDisabled.value,
    ownId,
    assetsHost: ownPet.assetsHost,
    petDock,
    petVisible: () => petVisible.value,
    layoutReady: () => layoutReady.value,
    locked: isForceUpdateLocked,
    onBlink: counting.onBlink,
    syncHitRegions: () => pointer.syncHitRegions(),
    setRoomPetDragging: (active) => panelLink.get().setRoomPetDragging(active),
    applyOwnDesktopChange: (change) => applyOwnRoomDesktopChange(ownPet, change),
  })
  const room = petRoom.room
  roomRelay.connect(room)
  roomPets.connect(petRoom.pets.pointer)

  const panel = usePetPanel({
    store,
    ownPet,
    petRoom,
    settings,
    ownId,
    petVisible,
    setPetVisible: reactions.setPetVisible,
    locked: isForceUpdateLocked,
    syncHitRegions: () => pointer.syncHitRegions(),
    refreshActivity: () => session.get().refreshActivityConfig(),
  })
  panelLink.connect({ setRoomPetDragging: (active) => panel.model.setRoomPetDragging(active) })

  const ownEmotes = useOwnEmotes({
    loggedIn: () => store.isLoggedIn,
    locked: isForceUpdateLocked,
    emotePreview: panel.emotePreview,
    equippedEmotes: panel.equippedEmotes,
    bag: () => ownPet.bagList.value,
    syncEmotion: (id) => room.syncEmotion(id),
    reportSendSticker,
    nextBubbleOffset: () => nextEmoteBubbleOffset(),
    syncAfterFanChange: () => pointer.regions.scheduleSyncHitRegionAfterEmotionFan(),
    syncAfterPaint: () => pointer.regions.scheduleSyncHitRegionAfterPaint(),
  })
  emoteFan.connect(ownEmotes)

  const alwaysShowChest = reactions.alwaysShowChest
  const chests = useChests({
    store,
    locked: isForceUpdateLocked,
    startupPending: () => startupPending.value,
    loginRefresh: () => session.get().loginRefresh.value,
    serverTimeConfirmed: () => session.get().serverTimeConfirmed.value,
    alwaysShowChest: () => alwaysShowChest.value,
    pointerOverPet: () => pointer.routing.pointerOverPet.value,
    serverNow: () => serverNow(),
    assetsHost: () => ownPet.assetsHost.value,
    bagList: () => ownPet.bagList.value,
    loadBagList: () => ownPet.loadBagList(),
    reloadBagAfterReward: () => panel.reloadBagMarkingGrown(),
    openChest: (args) => openChest(args),
    resolveRewardImage: resolveChestRewardImageUrl,
    persistForced: () => persistKeyPressClickCount(undefined, { force: true }),
    openLoginFlow: () => openLoginWindow({ intent: 'login' }),
    showToast: (text) => showToast(text),
    codeError: (code, options) => codeError(code, options),
    t,
    showApiErrorToast: (error) => void showApiErrorToast(error),
    apiErrorCode: parseApiErrorCode,
    reportAlert,
    tracking: petTracking,
    onNewAssetMarked: () => {
      panel.refreshNewMarks()
      panel.pushPanelState()
    },
    syncHitRegionsAfterPaint: () => pointer.regions.scheduleSyncHitRegionAfterPaint(),
  })
  const gameInput = computed(() => gameModeInputMode(reactions.state.gameMode.value, chests.chestClickable.value))
  inputMode.connect(gameInput)

  const applyActivityAssets = async (reply: ActivityReply) => {
    const assetsHost = typeof reply.assets_host === 'string' ? reply.assets_host.trim() : ''
    if (assetsHost === '') return
    setDictionaryAssetsHost(assetsHost)
    setUpdaterAssetsHost(assetsHost)
    const ts = typeof reply.assets_json_ts === 'number' && Number.isFinite(reply.assets_json_ts) ? reply.assets_json_ts : 0
    const available = await ensureAppearanceAssetCatalog({ assetsHost, assetsJsonTs: ts })
    // Without a catalog a remote host could only be guessed at: the pet keeps its pictures.
    if (available) ownPet.refreshOwnAppearance(assetsHost)
    panel.pushPanelState()
    if (available && room.roomMode.value !== 'idle') room.refreshRoomDesktop()
  }

  const petSession = usePetSession({
    store,
    networkStatus: () => networkSnapshot.status,
    fetchActivity: async () => unwrapApiData<ActivityReply>(await activityInfo()),
    syncServerClock: (value) => syncServerClock(value),
    applyActivityAssets,
    afterActivityPass: () => ownPet.ensureSpritesAfterActivity(),
    refreshChestCountdowns: () => chests.refreshChestCountdowns(),
    dropLocalCooldowns: () => chests.dropLocalCooldowns(),
    hydrateAuthStoreFromCookies: () => loginService.hydrateAuthStoreFromCookies(),
    bootstrapAuthIfInfoToken: (options) => loginService.bootstrapAuthIfInfoToken(options),
    hasInfoTokenCookie: () => getCookie(TOKEN_COOKIE) !== null,
    refreshOwnAppearance: () => ownPet.refreshOwnAppearance(),
    resetAppearanceToGuest: () => {
      ownPet.resetToGuest()
      panel.resetAppearanceToGuest()
    },
    reloadPanelTabData: panel.reloadPanelTabData,
    pushPanelState: panel.pushPanelState,
    reloadDictionary: () => {
      void loadRemoteDictionary(undefined, { force: true }).then(() => syncNativeMenuLocale())
    },
    resumeRoomAfterOnline: () => room.resumeAfterNetworkOnline(),
    refreshRoomDesktop: () => room.refreshRoomDesktop(),
    startHeartbeatRun: petTracking.startHeartbeatRun,
    stopHeartbeatRun: petTracking.stopHeartbeatRun,
    heartbeatFields: () => ({
      characterItemId: getUserCharacterAssetId(store.userInfo),
      accessoryItemId: getUserAccessoryAssetId(store.userInfo),
      stickerItemIds: store.isLoggedIn ? getUserEmoteAssets(store.userInfo).map((e) => Number(e.id)) : [],
      roomId: room.currentRoomId.value || '0',
      roomMemberCount: room.roomMode.value === 'idle' ? 0 : room.participants.value.length,
    }),
    reportAlert,
    logDiagnostic: (area, event, fields, level) => logDiagnostic(area, event, fields, level),
    diagnosticErrorCode,
  })
  session.connect(petSession)

  return { counting, dockMenu, reactions, petVisible, pointer, petScale, displaySwitch, ownPet, petRoom, panel, ownEmotes, chests, gameInput, session: petSession }
}

export type PetPageParts = ReturnType<typeof buildPetPageParts>

/** The dock menu's flags: the counting hears when the menu opens and closes. */
function dockMenuFlags(setDockMenuOpen: (open: boolean) => void): DockMenuFlags {
  let menuOpen = false
  return {
    get open() {
      return menuOpen
    },
    set open(open: boolean) {
      menuOpen = open
      setDockMenuOpen(open)
    },
    swallowedLeftPress: false,
  }
}
