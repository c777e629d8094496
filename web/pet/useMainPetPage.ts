// The pet page's root: what it sets up before mounting, and its mount as the
// order in which the parts start. Each part registers its own listeners,
// timers and watches in the page's scope (pageScope.ts), and they go with it;
// each part stops its own work there too.

import { computed, nextTick, onMounted, onScopeDispose, reactive, ref } from 'vue'
import { reportAlert } from '../services/alertReport'
import { diagnosticErrorCode, logDiagnostic } from '../services/diagnosticLog'
import { loginService } from '../services/login'
import { networkSnapshot } from '../services/networkMonitor'
import { isAppUpdaterEnabled, scheduleSilentAppUpdateCheck, stopSilentAppUpdateCheck } from '../services/appUpdate'
import { getBridge } from '../shell/bridge'
import { appCommands } from '../shell/commands/app'
import { pointerCommands } from '../shell/commands/mainWindow'
import { isForceUpdateLocked } from '../shell/forceUpdateLock'
import { applyPetScale, applyWindowOpacity, loadDesktopPlimSettings } from '../shell/desktopSettings'
import { openAboutWindow } from '../shell/modalWindows'
import { useScopedListeners } from '../shell/scopedListeners'
import { setPetDockVisibleForNativeMenu, syncNativeMenuLocale, syncTaskbarIcon } from '../services/nativeMenu'
import { collectBootDiagnostics } from './diagnostics/bootDiagnostics'
import { petPageScope, runStarts } from './pageScope'
import { buildPetPageParts, type PetPageHost } from './petPageParts'
import { formatDisplayClickCount, MAX_DISPLAY_CLICK_COUNT_MAIN } from '../models/counting/clickCounts'
import { hydrateLocalClickCountFromDisk, persistKeyPressClickCount } from '../models/counting/cumulativeClickStorage'
import { useGlobalStore } from '../models/counting/globalStore'
import { bindClickSaves, bindCountedKeys, bindLoginChanges, listenCountedPresses, startCountingTimers } from './counting/countingStarts'
import { resumeAfterOutage } from './counting/resumeAfterOutage'
import { queryLaunchAtLogin, syncLaunchAtLogin } from '../models/desktop/launchAtLogin'
import { petTracking } from './diagnostics/petTracking'
import { recordPagePointerDiagnostics } from './diagnostics/pagePointerDiagnostics'
import { emoteMenuUrl } from './appearance/useOwnPet'
import { listenPetScale } from './placement/petScaleQueue'
import { bindWindowEvents, listenLayoutRequests, listenNativePointer, listenToastGeometry } from './placement/pointerStarts'
import { switchDisplayMonitor } from '../models/desktop/displaySwitch'
import { listenRoomBeforeExit } from './room/usePetRoom'
import { appShortcutHandler } from './settings/appShortcutActions'
import { animationFrames, COUNTED_INPUT_BURST_PACE, COUNTED_INPUT_DRAW_GAP_MS, frameSamples, pacedFrames } from '../models/counting/frameSampled'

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

  const scope = petPageScope(listeners, bridge)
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

  // The build's flags: the devtools hotkeys fall back to the internal-testing answer.
  let internalTesting = false
  const readInternalTesting = () =>
    attempt('internal testing flag', async () => {
      internalTesting = (await appCommands.isInternalTestingBuild(bridge)) === true
    })
  async function readDevtoolsHotkeys(): Promise<void> {
    try {
      host.devtoolsHotkeys = (await appCommands.isDevtoolsHotkeysBuild(bridge)) === true
    } catch (error) {
      console.warn('[main] devtools hotkeys flag failed', error)
      host.devtoolsHotkeys = internalTesting
    }
  }

  function forgetObsoleteDock(): void {
    try {
      localStorage.removeItem(OBSOLETE_DOCK_STORAGE_KEY)
    } catch {
      // Nothing to clean then.
    }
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

  function openAboutUnlessSkipped(): void {
    let skipAbout = false
    try {
      skipAbout = localStorage.getItem(ABOUT_STARTUP_SKIP_KEY) === '1'
    } catch {
      // Shown then.
    }
    if (!skipAbout) openAboutWindow().catch((error: unknown) => console.warn('[about] startup open failed', error))
  }

  function startSilentUpdateCheck(): void {
    scheduleSilentAppUpdateCheck(5000)
    scope.own(stopSilentAppUpdateCheck)
  }

  // The page's start in its order; the page may go away at any wait of it, and nothing starts after that.
  const mount = () =>
    runStarts(scope, [
      () => listenToastGeometry(scope, pointer),
      () => ownPet.showGuestSprites(),
      startDeferredServices,
      () => attempt('taskbar button', () => syncTaskbarIcon(settings.showTaskbarIcon)),
      () => {
        setPetDockVisibleForNativeMenu(petVisible.value)
        void syncNativeMenuLocale()
      },
      () => attempt('window focusable', () => bridge.getCurrentWindow().setFocusable(false)),
      () => attempt('webview passthrough', () => pointerCommands.setMainForceCursorIgnore({ enabled: true }, bridge)),
      () => displaySwitch.refreshDesktopState(),
      readInternalTesting,
      readDevtoolsHotkeys,
      () => {
        if (internalTesting) recordPagePointerDiagnostics(host, scope.own)
      },
      forgetObsoleteDock,
      layOutWindow,
      openAboutUnlessSkipped,
      () => pointer.syncHitRegions(),
      () => displaySwitch.startDesktopRefresh(scope),
      () => {
        if (layoutReady.value) petTracking.trackAppOpenOutcome(null)
      },
      () =>
        listenNativePointer(scope, pointer, {
          countMouseButton: counting.countMouseButton,
          dockMenu,
          locked: isForceUpdateLocked,
          recorder: () => host.pointerRecorder,
          roomPetDragging: () => petRoom.pets.pointer.isDraggingRoomPet(),
        }),
      () => listenCountedPresses(scope, counting),
      () => chests.refreshChestCountdowns(),
      () => void petSession.refreshActivityConfig(),
      startSilentUpdateCheck,
      () => reactions.bind(scope, { applyPetScaleQueued: (percent) => void petScale.applyPetScaleQueued(percent), openPanel: (tab) => void panel.model.openPanel(tab) }),
      () => listenPetScale(scope, petScale),
      () => panel.listenPanel(scope),
      () => displaySwitch.listenDisplaySwitch(scope),
      () => bindClickSaves(scope, store),
      () => listenRoomBeforeExit(scope, petRoom),
      () => bindCountedKeys(scope, counting, { flags: host, handleAppShortcut, afterShortcutsChanged: () => void syncNativeMenuLocale() }),
      () => bindWindowEvents(scope, pointer, { petDock, inputMode: gameInput, afterResize: () => void displaySwitch.refreshDesktopState() }),
      () => bindLoginChanges(scope, petSession),
      () => nextTick(),
      () => listenLayoutRequests(scope, pointer),
      () => chests.startCountdown(),
      () => startCountingTimers(scope, counting, petVisible),
    ])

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
