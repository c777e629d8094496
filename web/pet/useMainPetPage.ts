// The pet page's start and end: what it sets up before mounting, the mount
// steps in their order (listeners, timers, the deferred start-up services)
// and the unmount that takes every timer and listener away again.

import { computed, nextTick, onBeforeUnmount, onMounted, reactive, ref, watch } from 'vue'
import { reportSendSticker } from '../analytics/tracking'
import { activityInfo, openChest } from '../services/apiEndpoints'
import { unwrapApiData } from '../services/apiClient'
import { reportAlert } from '../services/alertReport'
import { getUserAccessoryAssetId, getUserCharacterAssetId, getUserEmoteAssets, resolveChestRewardImageUrl } from '../services/appearanceAssets'
import { ensureAppearanceAssetCatalog } from '../services/appearanceCatalog'
import { diagnosticErrorCode, logDiagnostic } from '../services/diagnosticLog'
import { codeError, parseApiErrorCode, showApiErrorToast } from '../services/errcode'
import { loginService } from '../services/loginService'
import { networkSnapshot } from '../services/networkMonitor'
import { flushRoomClickReport } from '../services/useRoomSocket'
import { TOKEN_COOKIE } from '../services/tokenRenewal'
import { getAppShortcuts, type Shortcuts } from '../shell/appShortcuts'
import { getBridge, type UnlistenFn } from '../shell/bridge'
import { getCookie } from '../shell/cookie'
import { applyPetScale, applyWindowOpacity, loadDesktopPlimSettings } from '../shell/desktopSettings'
import { listenDisconnectSocketBeforeExit, listenFlushClicksBeforeLogout, listenPersistClicksBeforeExit } from '../shell/handshakes'
import { i18n } from '../shell/i18n'
import { AUTH_LOGIN_SUCCESS_EVENT, AUTH_LOGOUT_EVENT, listenAuthLoginSuccess, listenAuthLogout } from '../shell/modalBridge'
import { openAboutWindow } from '../shell/modalWindows'
import { setPetDockVisibleForNativeMenu, syncNativeMenuLocale, syncTaskbarIcon } from '../shell/nativeMenu'
import { loadRemoteDictionary, setDictionaryAssetsHost } from '../shell/remoteDictionary'
import { showToast } from '../shell/toast'
import { collectBootDiagnostics } from './bootDiagnostics'
import { formatDisplayClickCount, MAX_DISPLAY_CLICK_COUNT_MAIN, normalizeClickAccountCuid } from './clickCounts'
import { hydrateLocalClickCountFromDisk, persistCumulativeClickCount, persistKeyPressClickCount } from './cumulativeClickStorage'
import { useGlobalStore } from './globalStore'
import { queryLaunchAtLogin, syncLaunchAtLogin } from './launchAtLogin'
import * as pending from './pendingPetServices'
import { petTracking } from './petTracking'
import { usePointerDiagnosticsRecorder, type PointerDiagnosticsRecorder } from './pointerDiagnosticsRecorder'
import { syncServerClock, serverNow } from './serverClock'
import { useChests } from './useChests'
import { useClickCounting } from './useClickCounting'
import { emoteMenuUrl, useOwnPet } from './useOwnPet'
import { useOwnEmotes } from './useOwnEmotes'
import { nextEmoteBubbleOffset } from './widgets/emoteBubbleOffset'
import { frameSamples } from './frameSampled'
import { usePetSession, type ActivityReply } from './usePetSession'
import { gameModeInputMode, usePetSettingsReactions } from './usePetSettingsReactions'
import { usePetPointerWiring } from './usePetPointerWiring'
import type { DockMenuFlags, NativePointerPayload } from './useNativePointerRouting'
import { usePetPanel } from './usePetPanel'
import { DESKTOP_REFRESH_INTERVAL_MS } from './useDesktopRefresh'
import { isMainWindowLayoutEvent, MAIN_WINDOW_LAYOUT_EVENT } from './mainWindowShell'
import { usePetDisplaySwitch } from './usePetDisplaySwitch'
import { createPetScaleQueue, listenPetScale, pagePetScaleQueueDeps } from './petScaleQueue'
import type { DockPosition } from '../shell/dockGeometry'
import { applyOwnRoomDesktopChange, usePetRoom } from './usePetRoom'

export const KEY_PRESS_SAVE_INTERVAL_MS = 5000
export const APP_SHORTCUT_THROTTLE_MS = 280
export const DISCONNECT_SETTLE_MS = 200
export const OBSOLETE_DOCK_STORAGE_KEY = 'nolumoxle-main-dock'
export const ABOUT_STARTUP_SKIP_KEY = 'about_startup_skip'

export function useMainPetPage() {
  const store = useGlobalStore()
  const bridge = getBridge()
  // Reactive: the room's pets follow `onlyShowSelf` as the panel changes it.
  const settings = reactive(loadDesktopPlimSettings())
  const t = (key: string) => i18n.global.t(key)

  // ---- set-up, before mount ----
  applyWindowOpacity(settings.windowOpacity)
  applyPetScale(settings.petScale)
  // Already logged and counted by the command's caller; the start goes on.
  syncLaunchAtLogin(settings.launchAtLogin).catch(() => {})
  const layoutReady = ref(false)
  const startupPending = ref(true)
  const petDock = ref<HTMLElement | null>(null)
  // Late-bound: the input flags follow the chests, which are made below.
  let inputMode = () => ({ windowPassthrough: false, chestOnlyInput: false })
  let menuOpen = false
  const dockMenu: DockMenuFlags = {
    get open() {
      return menuOpen
    },
    set open(open: boolean) {
      menuOpen = open
      counting.setDockMenuOpen(open)
    },
    swallowedLeftPress: false,
  }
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
  const reactions = usePetSettingsReactions({
    settings,
    isForceUpdateLocked: pending.isForceUpdateLocked,
    syncHitRegions: () => pointer.syncHitRegions(),
    applyPetScaleQueued: (percent) => void petScale.applyPetScaleQueued(percent),
    openPanel: (tab) => void panel.model.openPanel(tab),
    closeEmoteMenu: () => ownEmotes.closeFan(),
  })
  const alwaysShowChest = reactions.alwaysShowChest
  const petVisible = reactions.state.petVisible
  const petDockVisible = computed(() => petVisible.value && layoutReady.value)
  // Internal-testing builds only, made at mount once the build says so.
  let pointerRecorder: PointerDiagnosticsRecorder | null = null
  const pointer = usePetPointerWiring({
    petDock,
    petDockVisible,
    windowPassthrough: () => inputMode().windowPassthrough,
    chestOnlyInput: () => inputMode().chestOnlyInput,
    dragDisabled: () => reactions.state.dragDisabled.value,
    hoverAutoHide: reactions.hoverAutoHide,
    isForceUpdateLocked: pending.isForceUpdateLocked,
    layoutReady: () => layoutReady.value,
    dockMenu,
    // The fan comes with the panel's appearance work, made below.
    onDockClick: () => ownEmotes.toggleEmotionMenu(),
    emotionFanVisible: () => ownEmotes.fanVisible.value,
    onRegionSync: (m) =>
      pointerRecorder?.recordRgnSync(m.regionCount, m.candidateRegionCount, m.nativeInputRegionCount, m.nativeInputUpdated, m.rgnBuildDurationMs, m.nativeHitRegionDurationMs),
    shouldCollectVisualRegionCandidates: () => pointerRecorder !== null,
    // The members' pets come with the room, made below: the routing reaches them late.
    room: {
      isDesktopPet: (id) => petRoom.pets.pointer.isDesktopPet(id),
      beginRoomPetDrag: (id, element, x, y) => petRoom.pets.pointer.beginRoomPetDrag(id, element, x, y),
      moveRoomPetDrag: (x, y) => petRoom.pets.pointer.moveRoomPetDrag(x, y),
      endRoomPetDrag: () => petRoom.pets.pointer.endRoomPetDrag(),
      isDraggingRoomPet: () => petRoom.pets.pointer.isDraggingRoomPet(),
      updateRoomPetHover: (x, y, id) => petRoom.pets.pointer.updateRoomPetHover(x, y, id),
    },
  })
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
  let devtoolsHotkeys = false
  let f5BoundAsShortcut = false
  let unmounted = false

  const ownPet = useOwnPet(store)
  const counting = useClickCounting({
    store,
    locked: pending.isForceUpdateLocked,
    devtoolsHotkeys: () => devtoolsHotkeys,
    f5BoundAsShortcut: () => f5BoundAsShortcut,
    syncAction: (side) => room.syncAction(side),
    saveAndReload: () => void persistKeyPressClickCount().then(() => window.location.reload()),
  })
  const ownId = () => (typeof store.userInfo?.id === 'number' ? store.userInfo.id : 0)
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
    locked: pending.isForceUpdateLocked,
    onBlink: counting.onBlink,
    syncHitRegions: () => pointer.syncHitRegions(),
    setRoomPetDragging: (active) => panel.model.setRoomPetDragging(active),
    applyOwnDesktopChange: (change) => applyOwnRoomDesktopChange(ownPet, change),
  })
  const room = petRoom.room
  const panel = usePetPanel({
    store,
    ownPet,
    petRoom,
    settings,
    ownId,
    petVisible,
    setPetVisible: reactions.setPetVisible,
    locked: pending.isForceUpdateLocked,
    syncHitRegions: () => pointer.syncHitRegions(),
    refreshActivity: () => session?.refreshActivityConfig() ?? Promise.resolve(),
  })

  const ownEmotes = useOwnEmotes({
    loggedIn: () => store.isLoggedIn,
    locked: pending.isForceUpdateLocked,
    emotePreview: panel.emotePreview,
    equippedEmotes: panel.equippedEmotes,
    bag: () => ownPet.bagList.value,
    syncEmotion: (id) => room.syncEmotion(id),
    reportSendSticker,
    nextBubbleOffset: () => nextEmoteBubbleOffset(),
    syncAfterFanChange: () => pointer.regions.scheduleSyncHitRegionAfterEmotionFan(),
    syncAfterPaint: () => pointer.regions.scheduleSyncHitRegionAfterPaint(),
  })

  // The session and the chests need each other's state; the chests read the session's flags lazily.
  let session: ReturnType<typeof usePetSession> | null = null
  const chests = useChests({
    store,
    locked: pending.isForceUpdateLocked,
    startupPending: () => startupPending.value,
    loginRefresh: () => session?.loginRefresh.value ?? false,
    serverTimeConfirmed: () => session?.serverTimeConfirmed.value ?? false,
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
    openLoginFlow: pending.openLoginFlow,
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
  inputMode = () => gameInput.value

  const applyActivityAssets = async (reply: ActivityReply) => {
    const host = typeof reply.assets_host === 'string' ? reply.assets_host.trim() : ''
    if (host === '') return
    setDictionaryAssetsHost(host)
    pending.setUpdaterAssetsHost(host)
    const ts = typeof reply.assets_json_ts === 'number' && Number.isFinite(reply.assets_json_ts) ? reply.assets_json_ts : 0
    const available = await ensureAppearanceAssetCatalog({ assetsHost: host, assetsJsonTs: ts })
    // Without a catalog a remote host could only be guessed at: the pet keeps its pictures.
    if (available) ownPet.refreshOwnAppearance(host)
    panel.pushPanelState()
    if (available && room.roomMode.value !== 'idle') room.refreshRoomDesktop()
  }

  session = usePetSession({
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
  const petSession = session

  // Drawn once per frame, however many inputs arrive in it.
  const drawn = frameSamples()
  const drawnCount = drawn.sampled(() => formatDisplayClickCount(store.totalClickCount, MAX_DISPLAY_CLICK_COUNT_MAIN))
  const drawnBodyFrame = drawn.sampled(() => counting.bodyFrame.value)

  // ---- registrations, undone at unmount ----
  const busListeners: UnlistenFn[] = []
  const domListeners: Array<() => void> = []
  const timers: Array<() => void> = []
  const keep = (registration: Promise<UnlistenFn>, what: string) => {
    registration.then(
      (release) => (unmounted ? release() : busListeners.push(release)),
      (error: unknown) => console.warn(`[main] ${what} listener failed`, error),
    )
  }
  const listen = <T>(event: string, handler: (payload: T) => void) =>
    keep(bridge.listen<T>(event, (e) => handler(e.payload)), event)
  const onDom = (target: EventTarget, type: string, handler: (event: Event) => void) => {
    target.addEventListener(type, handler)
    domListeners.push(() => target.removeEventListener(type, handler))
  }
  const every = (ms: number, work: () => void) => {
    const timer = setInterval(work, ms)
    timers.push(() => clearInterval(timer))
  }
  const attempt = async (what: string, work: () => unknown) => {
    try {
      await work()
    } catch (error) {
      console.warn(`[main] ${what} failed`, error)
    }
  }

  const throttles = new Map<string, number>()
  const throttled = (name: string) => {
    const now = performance.now()
    if (now - (throttles.get(name) ?? -Infinity) < APP_SHORTCUT_THROTTLE_MS) return false
    throttles.set(name, now)
    return true
  }
  function handleAppShortcut(action: unknown): void {
    if (pending.isForceUpdateLocked()) return
    if (action === 'togglePet' && throttled('togglePet')) reactions.togglePetVisible()
    else if (action === 'gameMode' && throttled('gameMode')) reactions.setGameModeFromShortcut()
    else if (action === 'switchScreen' && throttled('switchScreen')) void pending.switchDisplayMonitor()
  }
  const readF5Binding = (shortcuts: Shortcuts | null | undefined) => {
    f5BoundAsShortcut = Boolean(shortcuts && Object.values(shortcuts).some((binding) => binding?.key === 116))
  }

  const isTextInput = (target: EventTarget | null) =>
    target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement
  const onKey = (down: boolean) => (event: Event) => {
    const key = (event as KeyboardEvent).key
    if (down && isTextInput(event.target)) return
    if (key !== 'F5' && key !== 'f5') return
    event.preventDefault()
    if (!devtoolsHotkeys) return
    if (down) counting.countKeyPress(key)
    else counting.countKeyRelease(key)
  }

  /** A layout announcement {reason}: the corner chosen in the settings, or anything else. */
  function relayoutFor(detail: unknown): void {
    const reason = (detail as { reason?: unknown } | null)?.reason
    void pointer.relayoutMainWindow(typeof reason === 'string' && reason !== '' ? reason : undefined)
  }

  function recordNativePointer(kind: 'move' | 'button', event: NativePointerPayload): void {
    if (!pointerRecorder) return
    pointerRecorder.recordNativeRoutedMemberEvent(kind, event.memberId)
    const dragging = pointer.placement.draggingDock.value || petRoom.pets.pointer.isDraggingRoomPet()
    if (kind === 'move' && dragging) pointerRecorder.recordDragEventToNextFrame(performance.now())
  }

  async function persistClicksBeforeExit(): Promise<void> {
    await persistKeyPressClickCount()
    if (store.isLoggedIn) await persistCumulativeClickCount(store.cumulativeClickCount, normalizeClickAccountCuid(store.userInfo?.cuid))
  }

  function startDeferredServices(): void {
    void (async () => {
      petTracking.trackAppOpen()
      const activity = petSession.refreshActivityConfig()
      try {
        await hydrateLocalClickCountFromDisk()
        await loginService.bootstrapAuthIfInfoToken()
      } catch (error) {
        console.warn('[main] auth bootstrap during open failed', error)
      }
      await activity.catch((error: unknown) => console.warn('[main] auth bootstrap during open failed', error))
      if (unmounted) return
      petSession.startHeartbeat()
      startupPending.value = false
      const booted = await collectBootDiagnostics({
        isLoggedIn: () => store.isLoggedIn,
        nickname: () => store.userInfo?.nickname,
        cuid: () => store.userInfo?.cuid,
        hydrateLocalClickCountFromDisk,
        bootstrapAuthIfInfoToken: () => loginService.bootstrapAuthIfInfoToken(),
        queryLaunchAtLogin,
        isAppUpdaterEnabled: pending.isAppUpdaterEnabled,
      }).catch(() => false)
      if (!booted) {
        petTracking.trackAppOpenOutcome('boot_snapshot_failed')
        reportAlert('boot:boot_snapshot_failed')
      }
    })()
  }

  async function layOutWindow(): Promise<void> {
    try {
      await pointer.layOutWindow()
      layoutReady.value = true
    } catch (error) {
      console.warn('[main] window layout during open failed', error)
      petTracking.trackAppOpenOutcome('window_layout_failed')
      reportAlert('boot:window_layout_failed')
      void logDiagnostic('APP', 'boot_failed', { stage: 'window_layout', reason_code: diagnosticErrorCode(error) }, 'error')
    }
  }

  async function mount(): Promise<void> {
    onDom(window, 'pet-toast-geometry-changed', () => pointer.regions.scheduleSyncHitRegionAfterPaint())
    ownPet.showGuestSprites()
    startDeferredServices()
    // The page may go away at any wait of its start: nothing is set up after that.
    await attempt('taskbar button', () => syncTaskbarIcon(settings.showTaskbarIcon))
    if (unmounted) return
    setPetDockVisibleForNativeMenu(petVisible.value)
    void syncNativeMenuLocale()
    await attempt('window focusable', () => bridge.getCurrentWindow().setFocusable(false))
    if (unmounted) return
    await attempt('webview passthrough', () => bridge.invoke('set_main_force_cursor_ignore', { enabled: true }))
    if (unmounted) return
    await displaySwitch.refreshDesktopState()
    if (unmounted) return
    let internalTesting = false
    await attempt('internal testing flag', async () => {
      internalTesting = (await bridge.invoke<unknown>('is_internal_testing_build')) === true
    })
    if (unmounted) return
    try {
      devtoolsHotkeys = (await bridge.invoke<unknown>('is_devtools_hotkeys_build')) === true
    } catch (error) {
      console.warn('[main] devtools hotkeys flag failed', error)
      devtoolsHotkeys = internalTesting
    }
    if (unmounted) return
    pointerRecorder = internalTesting ? usePointerDiagnosticsRecorder() : null
    if (pointerRecorder) exposePointerDiagnostics(pointerRecorder)
    try {
      localStorage.removeItem(OBSOLETE_DOCK_STORAGE_KEY)
    } catch {
      // Nothing to clean then.
    }
    await layOutWindow()
    if (unmounted) return
    let skipAbout = false
    try {
      skipAbout = localStorage.getItem(ABOUT_STARTUP_SKIP_KEY) === '1'
    } catch {
      // Shown then.
    }
    if (!skipAbout) openAboutWindow().catch((error: unknown) => console.warn('[about] startup open failed', error))
    pointer.syncHitRegions()
    // The taskbar, the foreground application and the monitor change without telling the page.
    every(DESKTOP_REFRESH_INTERVAL_MS, () => void displaySwitch.refreshDesktopState())
    if (layoutReady.value) petTracking.trackAppOpenOutcome(null)

    listen<NativePointerPayload>('mouse-move', (payload) => {
      const event = payload ?? {}
      recordNativePointer('move', event)
      void pointer.routing.onNativeMouseMove(event)
    })
    listen<NativePointerPayload>('mouse-button', (payload) => {
      const event = payload ?? {}
      recordNativePointer('button', event)
      const leftPress = event.action === 'press' && event.button === 'left'
      if (leftPress && dockMenu.open && !pending.isForceUpdateLocked()) dockMenu.swallowedLeftPress = true
      if (counting.countMouseButton(event)) void pointer.routing.onNativePress(event)
      else if (event.action === 'release' && event.button === 'left') void pointer.routing.onNativeLeftRelease(event)
    })
    listen('global-clap-mouse', () => counting.countGlobalClap())
    listen('gamepad-button-press', () => counting.countGamepadPress())
    listen('dock-context-menu-debug', (stage) => console.debug('[dock-menu]', stage))

    chests.refreshChestCountdowns()
    void petSession.refreshActivityConfig()
    pending.scheduleSilentAppUpdateCheck(5000)

    const settingsReactions = reactions.bind()
    domListeners.push(settingsReactions.stopWatch)
    for (const registration of settingsReactions.listeners) keep(registration, 'settings')
    for (const registration of listenPetScale(petScale)) keep(registration, 'pet scale')
    for (const registration of panel.listenPanel()) keep(registration, 'panel')
    for (const registration of displaySwitch.listenDisplaySwitch()) keep(registration, 'display switch')
    keep(listenFlushClicksBeforeLogout(flushRoomClickReport), 'flush-before-logout')
    keep(listenPersistClicksBeforeExit(persistClicksBeforeExit), 'persist-before-exit')
    keep(
      listenDisconnectSocketBeforeExit(async () => {
        petRoom.dispose()
        await new Promise((resolve) => setTimeout(resolve, DISCONNECT_SETTLE_MS))
      }),
      'disconnect-before-exit',
    )

    onDom(window, 'keydown', onKey(true))
    onDom(window, 'keyup', onKey(false))
    listen('app-shortcut', handleAppShortcut)
    listen<Shortcuts>('app-shortcuts-changed', (shortcuts) => {
      readF5Binding(shortcuts)
      void syncNativeMenuLocale()
    })
    getAppShortcuts().then(readF5Binding, (error: unknown) => console.warn('[shortcuts] load failed', error))

    listen<string>('key-press', (key) => counting.countKeyPress(String(key)))
    listen<string>('key-release', (key) => counting.countKeyRelease(String(key)))

    onDom(window, 'resize', () => {
      pointer.placement.onWindowResize()
      void displaySwitch.refreshDesktopState()
    })
    onDom(window, 'plim-click-report-success', () => void persistKeyPressClickCount(undefined, { force: true }))
    onDom(window, AUTH_LOGIN_SUCCESS_EVENT, () => void petSession.refreshAfterLogin())
    onDom(window, AUTH_LOGOUT_EVENT, () => petSession.resetAfterLogout())
    keep(listenAuthLoginSuccess(() => void petSession.refreshAfterLogin()), 'login success')
    keep(listenAuthLogout(() => petSession.resetAfterLogout()), 'logout')
    onDom(window, 'plim-main-window-bounds-changed', pointer.onWindowBoundsChanged)
    onDom(window, MAIN_WINDOW_LAYOUT_EVENT, (event) => {
      if (isMainWindowLayoutEvent(event)) relayoutFor((event as CustomEvent<unknown>).detail)
    })
    if (petDock.value && typeof ResizeObserver !== 'undefined') {
      const observer = new ResizeObserver(() => pointer.syncHitRegions())
      observer.observe(petDock.value)
      domListeners.push(() => observer.disconnect())
    }
    // The flags, not the record: a fresh record each time the chest's state flips would
    // re-apply an unchanged input mode through four native calls.
    domListeners.push(
      watch([() => gameInput.value.windowPassthrough, () => gameInput.value.chestOnlyInput], () => void pointer.routing.onInputModeChange()),
    )

    await nextTick()
    if (unmounted) return
    pointer.syncHitRegions()
    listen<unknown>(MAIN_WINDOW_LAYOUT_EVENT, relayoutFor)

    chests.startCountdown()
    every(KEY_PRESS_SAVE_INTERVAL_MS, () => void persistKeyPressClickCount())
    // A pet nobody can see does not blink: nothing is drawn while it is hidden.
    const followVisibility = () => {
      if (petVisible.value && document.visibilityState !== 'hidden') counting.startBlink()
      else counting.stopBlink()
    }
    followVisibility()
    onDom(document, 'visibilitychange', followVisibility)
    domListeners.push(watch(petVisible, followVisibility))
  }

  // The monitor passes through "reconnecting" on its way back, so an outage is remembered until "online".
  let networkWasDown = false
  const stopNetworkWatch = watch(
    () => networkSnapshot.status,
    (status) => {
      if (status === 'offline' || status === 'degraded') networkWasDown = true
      else if (status === 'online' && networkWasDown) {
        networkWasDown = false
        void petSession.resumeSessionAfterOnline()
      }
    },
  )

  onMounted(() => {
    mount().catch((error: unknown) => {
      console.error('[main] mount open failed', error)
      petTracking.trackAppOpenOutcome('main_mount_failed')
      reportAlert('boot:main_mount_failed')
      void logDiagnostic('APP', 'boot_failed', { stage: 'main_mount', reason_code: diagnosticErrorCode(error) }, 'error')
    })
  })

  onBeforeUnmount(() => {
    unmounted = true
    stopNetworkWatch()
    petSession.stopHeartbeat()
    pointer.dispose()
    pointerRecorder?.dispose()
    pointerRecorder = null
    exposePointerDiagnostics(null)
    pending.stopSilentAppUpdateCheck()
    void persistKeyPressClickCount()
    chests.dispose()
    for (const stop of timers.splice(0)) stop()
    for (const release of busListeners.splice(0)) release()
    for (const remove of domListeners.splice(0)) remove()
    counting.dispose()
    drawn.stop()
    petScale.dispose()
    petSession.dispose()
    petRoom.dispose()
    panel.model.dispose()
  })

  return {
    store,
    ownPet,
    counting,
    chests,
    session: petSession,
    petVisible,
    layoutReady,
    dockStyle: pointer.placement.dockStyle,
    petAutoHidden: pointer.petAutoHidden,
    petDock,
    displayClickCount: drawnCount,
    bodyFrame: drawnBodyFrame,
    togglePanelFromToolbar: panel.togglePanelFromToolbar,
    petRoom,
    ownEmotes,
    equippedEmotes: panel.equippedEmotes,
    emoteMenuUrl: (path: string) => emoteMenuUrl(path, ownPet.assetsHost.value),
    syncHitRegionsAfterPaint: () => pointer.regions.scheduleSyncHitRegionAfterPaint(),
    // Reach the pet only while the page itself receives the mouse (the web view could not ignore it).
    onPetDockMouseDown: (event: MouseEvent) => pointer.placement.onPetDockMouseDown(event),
    onPetDockContextMenu: (event: MouseEvent) => void pointer.routing.openDockMenu(event.clientX, event.clientY),
  }
}

/** Where the capacity experiment of an internal-testing build reads the recorder. */
function exposePointerDiagnostics(recorder: PointerDiagnosticsRecorder | null): void {
  const target = window as unknown as { __noluPointerDiagnostics?: Pick<PointerDiagnosticsRecorder, 'snapshot' | 'reset'> }
  if (recorder) target.__noluPointerDiagnostics = { snapshot: () => recorder.snapshot(), reset: () => recorder.reset() }
  else delete target.__noluPointerDiagnostics
}
