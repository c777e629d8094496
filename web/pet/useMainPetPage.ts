// The pet page's start: what it sets up before mounting and the mount steps
// in their order (listeners, timers, the deferred start-up services). What
// the page registers is held by its scope and goes with it; each part stops
// its own work there too.

import { computed, nextTick, onMounted, onScopeDispose, reactive, ref, watch } from 'vue'
import { reportAlert } from '../services/alertReport'
import { diagnosticErrorCode, logDiagnostic } from '../services/diagnosticLog'
import { loginService } from '../services/login'
import { networkSnapshot } from '../services/networkMonitor'
import { flushRoomClickReport } from '../services/roomChannel/clickReports'
import { isAppUpdaterEnabled, scheduleSilentAppUpdateCheck, stopSilentAppUpdateCheck } from '../services/appUpdate'
import { getAppShortcuts, type Shortcuts } from '../shell/appShortcuts'
import { getBridge, type UnlistenFn } from '../shell/bridge'
import { appCommands } from '../shell/commands/app'
import { pointerCommands } from '../shell/commands/mainWindow'
import { isForceUpdateLocked } from '../shell/forceUpdateLock'
import { applyPetScale, applyWindowOpacity, loadDesktopPlimSettings } from '../shell/desktopSettings'
import { listenDisconnectSocketBeforeExit, listenFlushClicksBeforeLogout, listenPersistClicksBeforeExit } from '../shell/handshakes'
import { AUTH_LOGIN_SUCCESS_EVENT, AUTH_LOGOUT_EVENT, listenAuthLoginSuccess, listenAuthLogout } from '../shell/modalBridge'
import { openAboutWindow } from '../shell/modalWindows'
import { useScopedListeners } from '../shell/scopedListeners'
import { setPetDockVisibleForNativeMenu, syncNativeMenuLocale, syncTaskbarIcon } from '../services/nativeMenu'
import { collectBootDiagnostics } from './diagnostics/bootDiagnostics'
import { buildPetPageParts, type PetPageHost } from './petPageParts'
import { formatDisplayClickCount, MAX_DISPLAY_CLICK_COUNT_MAIN, normalizeClickAccountCuid } from '../models/counting/clickCounts'
import { hydrateLocalClickCountFromDisk, persistCumulativeClickCount, persistKeyPressClickCount } from '../models/counting/cumulativeClickStorage'
import { useGlobalStore } from '../models/counting/globalStore'
import { pageF5KeyListener } from './counting/pageF5Keys'
import { resumeAfterOutage } from './counting/resumeAfterOutage'
import { queryLaunchAtLogin, syncLaunchAtLogin } from '../models/desktop/launchAtLogin'
import { petTracking } from './diagnostics/petTracking'
import { recordPagePointerDiagnostics } from './diagnostics/pagePointerDiagnostics'
import { emoteMenuUrl } from './appearance/useOwnPet'
import type { NativePointerPayload } from './placement/pointerRouting'
import { DESKTOP_REFRESH_INTERVAL_MS } from './placement/useDesktopRefresh'
import { isMainWindowLayoutEvent, MAIN_WINDOW_LAYOUT_EVENT } from '../models/desktop/mainWindowShell'
import { switchDisplayMonitor } from '../models/desktop/displaySwitch'
import { listenPetScale } from './placement/petScaleQueue'
import { appShortcutHandler, bindsF5 } from './settings/appShortcutActions'
import { animationFrames, COUNTED_INPUT_BURST_PACE, COUNTED_INPUT_DRAW_GAP_MS, frameSamples, pacedFrames } from '../models/counting/frameSampled'

export const KEY_PRESS_SAVE_INTERVAL_MS = 5000
export const DISCONNECT_SETTLE_MS = 200
export const OBSOLETE_DOCK_STORAGE_KEY = 'nolumoxle-main-dock'
export const ABOUT_STARTUP_SKIP_KEY = 'about_startup_skip'

export function useMainPetPage() {
  const store = useGlobalStore()
  const bridge = getBridge()
  // Made first, so that its end comes first: the page counts as gone before any part stops.
  const listeners = useScopedListeners((error, what) => console.warn(`[main] ${what} listener failed`, error))
  const unmounted = () => listeners.ended
  // The key presses counted since the last save are saved as the page goes, before its parts stop.
  onScopeDispose(() => void persistKeyPressClickCount())
  // Reactive: the room's pets follow `onlyShowSelf` as the panel changes it.
  const settings = reactive(loadDesktopPlimSettings())

  applyWindowOpacity(settings.windowOpacity)
  applyPetScale(settings.petScale)
  // Already logged and counted by the command's caller; the start goes on.
  syncLaunchAtLogin(settings.launchAtLogin).catch(() => {})
  const layoutReady = ref(false)
  const startupPending = ref(true)
  const petDock = ref<HTMLElement | null>(null)
  const host: PetPageHost = { devtoolsHotkeys: false, f5BoundAsShortcut: false, pointerRecorder: null }

  const parts = buildPetPageParts({ store, settings, host, layoutReady, startupPending, petDock })
  const { counting, dockMenu, reactions, petVisible, pointer, petScale, displaySwitch, ownPet, petRoom, panel, ownEmotes, chests, gameInput } = parts
  const petSession = parts.session

  // Drawn once per frame however many inputs arrive in it: a typist about 30 times a second, a burst about 8.
  const drawn = frameSamples(pacedFrames(COUNTED_INPUT_DRAW_GAP_MS, animationFrames, () => performance.now(), COUNTED_INPUT_BURST_PACE))
  const drawnCount = drawn.sampled(() => formatDisplayClickCount(store.totalClickCount, MAX_DISPLAY_CLICK_COUNT_MAIN))
  const drawnBodyFrame = drawn.sampled(() => counting.bodyFrame.value)
  // The pointer wiring does not stop with the scope itself.
  onScopeDispose(() => pointer.dispose())

  const keep = (registration: Promise<UnlistenFn>, what: string) => void listeners.keep(registration, what)
  const listen = <T>(event: string, handler: (payload: T) => void) =>
    keep(bridge.listen<T>(event, (e) => handler(e.payload)), event)
  const onDom = (target: EventTarget, type: string, handler: (event: Event) => void) => {
    target.addEventListener(type, handler)
    listeners.own(() => target.removeEventListener(type, handler))
  }
  const every = (ms: number, work: () => void) => {
    const timer = setInterval(work, ms)
    listeners.own(() => clearInterval(timer))
  }
  const attempt = async (what: string, work: () => unknown) => {
    try {
      await work()
    } catch (error) {
      console.warn(`[main] ${what} failed`, error)
    }
  }

  const handleAppShortcut = appShortcutHandler({
    locked: isForceUpdateLocked,
    now: () => performance.now(),
    togglePet: () => reactions.togglePetVisible(),
    gameMode: () => reactions.setGameModeFromShortcut(),
    switchScreen: () => void switchDisplayMonitor(),
  })
  const readF5Binding = (shortcuts: Shortcuts | null | undefined) => void (host.f5BoundAsShortcut = bindsF5(shortcuts))

  const f5Counting = { devtoolsHotkeys: () => host.devtoolsHotkeys, countKeyPress: counting.countKeyPress, countKeyRelease: counting.countKeyRelease }

  /** A layout announcement {reason}: the corner chosen in the settings, or anything else. */
  function relayoutFor(detail: unknown): void {
    const reason = (detail as { reason?: unknown } | null)?.reason
    void pointer.relayoutMainWindow(typeof reason === 'string' && reason !== '' ? reason : undefined)
  }

  function recordNativePointer(kind: 'move' | 'button', event: NativePointerPayload): void {
    const pointerRecorder = host.pointerRecorder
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
      if (unmounted()) return
      petSession.startHeartbeat()
      startupPending.value = false
      const booted = await collectBootDiagnostics({
        isLoggedIn: () => store.isLoggedIn,
        nickname: () => store.userInfo?.nickname,
        cuid: () => store.userInfo?.cuid,
        hydrateLocalClickCountFromDisk,
        bootstrapAuthIfInfoToken: () => loginService.bootstrapAuthIfInfoToken(),
        queryLaunchAtLogin,
        isAppUpdaterEnabled: isAppUpdaterEnabled,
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
      // A page that went away meanwhile cut the layout short: nothing failed.
      if (unmounted()) return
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
    if (unmounted()) return
    setPetDockVisibleForNativeMenu(petVisible.value)
    void syncNativeMenuLocale()
    await attempt('window focusable', () => bridge.getCurrentWindow().setFocusable(false))
    if (unmounted()) return
    await attempt('webview passthrough', () => pointerCommands.setMainForceCursorIgnore({ enabled: true }, bridge))
    if (unmounted()) return
    await displaySwitch.refreshDesktopState()
    if (unmounted()) return
    let internalTesting = false
    await attempt('internal testing flag', async () => {
      internalTesting = (await appCommands.isInternalTestingBuild(bridge)) === true
    })
    if (unmounted()) return
    try {
      host.devtoolsHotkeys = (await appCommands.isDevtoolsHotkeysBuild(bridge)) === true
    } catch (error) {
      console.warn('[main] devtools hotkeys flag failed', error)
      host.devtoolsHotkeys = internalTesting
    }
    if (unmounted()) return
    if (internalTesting) recordPagePointerDiagnostics(host, listeners.own)
    try {
      localStorage.removeItem(OBSOLETE_DOCK_STORAGE_KEY)
    } catch {
      // Nothing to clean then.
    }
    await layOutWindow()
    if (unmounted()) return
    let skipAbout = false
    try {
      skipAbout = localStorage.getItem(ABOUT_STARTUP_SKIP_KEY) === '1'
    } catch {
      // Shown then.
    }
    if (!skipAbout) openAboutWindow().catch((error: unknown) => console.warn('[about] startup open failed', error))
    pointer.syncHitRegions()
    // The taskbar, the foreground application and the monitor change on their own: the native side
    // tells the page when they may have, and a tick asks only then.
    keep(displaySwitch.listenDesktopChanges(), 'desktop changes')
    every(DESKTOP_REFRESH_INTERVAL_MS, () => void displaySwitch.refreshDesktopStateOnTick())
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
      if (leftPress && dockMenu.open && !isForceUpdateLocked()) dockMenu.swallowedLeftPress = true
      if (counting.countMouseButton(event)) void pointer.routing.onNativePress(event)
      else if (event.action === 'release' && event.button === 'left') void pointer.routing.onNativeLeftRelease(event)
    })
    listen('global-clap-mouse', () => counting.countGlobalClap())
    listen('gamepad-button-press', () => counting.countGamepadPress())
    listen('dock-context-menu-debug', (stage) => console.debug('[dock-menu]', stage))

    chests.refreshChestCountdowns()
    void petSession.refreshActivityConfig()
    scheduleSilentAppUpdateCheck(5000)
    listeners.own(stopSilentAppUpdateCheck)

    const settingsReactions = reactions.bind()
    listeners.own(settingsReactions.stopWatch)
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

    onDom(window, 'keydown', pageF5KeyListener(true, f5Counting))
    onDom(window, 'keyup', pageF5KeyListener(false, f5Counting))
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
      listeners.own(() => observer.disconnect())
    }
    // The flags, not the record: a fresh record each time the chest's state flips would
    // re-apply an unchanged input mode through four native calls.
    listeners.own(
      watch([() => gameInput.value.windowPassthrough, () => gameInput.value.chestOnlyInput], () => void pointer.routing.onInputModeChange()),
    )

    await nextTick()
    if (unmounted()) return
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
    listeners.own(watch(petVisible, followVisibility))
  }

  resumeAfterOutage(() => networkSnapshot.status, () => void petSession.resumeSessionAfterOnline())

  onMounted(() => {
    mount().catch((error: unknown) => {
      console.error('[main] mount open failed', error)
      petTracking.trackAppOpenOutcome('main_mount_failed')
      reportAlert('boot:main_mount_failed')
      void logDiagnostic('APP', 'boot_failed', { stage: 'main_mount', reason_code: diagnosticErrorCode(error) }, 'error')
    })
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
    petScale: computed(() => petScale.appliedScale()),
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
