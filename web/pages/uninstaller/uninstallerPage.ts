// The uninstaller page's state and operations, outside the component so that
// they can be tested without rendering. The bridge, storage, tracking and the
// timers are injected.

import { computed, reactive, watch, type ComputedRef } from 'vue'
import type { Bridge } from '../../shell/bridge'
import { uninstallerCommands, type SetupRunStatus } from '../../shell/commands/setupShells'
import { isGlobalAppLocale, type ForeignAppLocale } from '../../shell/locale'
import { INSTALLER_TRANSLATIONS, resolveInstallerLocale, type InstallerTexts } from '../installer/installerTranslations'

export type UninstallerView = 'confirm' | 'progress' | 'success'

export const STATUS_POLL_MS = 180
export const PREVIEW_STEP_MS = 65
export const PREVIEW_STEP_PERCENT = 2
export const UNINSTALL_FAILED_ALERT = 'installer:uninstall_failed'
export const UNINSTALL_FAILED_CODE = 'uninstall_failed'
/** Presses on these start no window drag. */
export const NO_DRAG_SELECTOR = "button, input, label, a, select, textarea, [role='dialog'], [role='listbox']"

export interface UninstallerTracking {
  reportUninstallOpen(): unknown
  reportUninstallClick(): unknown
  reportUninstallBegin(): unknown
  reportUninstallComplete(): unknown
  reportUninstallFail(code: string): unknown
}

export interface UninstallerPageDeps {
  bridge: Bridge
  storage?: Pick<Storage, 'getItem' | 'setItem'> | null
  tracking: UninstallerTracking
  reportAlert(key: string): void
  /** Switches the page to the root route (when the window cannot be closed). */
  goHome(): void
  initialAppLocale?: () => string
  console?: Pick<Console, 'error'>
}

export interface UninstallerPageState {
  view: UninstallerView
  percent: number
  deleteUserData: boolean
  noticeText: string
  runningDialogOpen: boolean
  busy: boolean
  locale: ForeignAppLocale
}

function quietly(work: () => Promise<unknown>): void {
  try {
    work().catch(() => {})
  } catch {
    // A facility that throws at once fails as quietly as one that rejects.
  }
}

function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason
  if (reason instanceof Error) return reason.message
  return String(reason)
}

export function createUninstallerPage(deps: UninstallerPageDeps) {
  const { bridge } = deps
  const log = deps.console ?? console
  const native = () => bridge.available
  const state = reactive<UninstallerPageState>({
    view: 'confirm',
    percent: 0,
    deleteUserData: false,
    noticeText: '',
    runningDialogOpen: false,
    busy: false,
    locale: resolveInstallerLocale(deps.storage ?? null, deps.initialAppLocale),
  })
  const texts: ComputedRef<InstallerTexts> = computed(() => INSTALLER_TRANSLATIONS[state.locale])

  let localeLookup: Promise<void> | null = null
  let pollTimer: ReturnType<typeof setInterval> | null = null
  let previewTimer: ReturnType<typeof setInterval> | null = null
  let outcomeReported = false
  let opened = false

  // The success view follows the bar: the reply that brings 100 brings it.
  watch(
    () => state.percent,
    (percent) => {
      if (state.view === 'progress' && percent >= 100) state.view = 'success'
    },
  )

  function stopTimers(): void {
    if (pollTimer !== null) clearInterval(pollTimer)
    if (previewTimer !== null) clearInterval(previewTimer)
    pollTimer = null
    previewTimer = null
  }

  function reportFailure(): void {
    if (outcomeReported) return
    outcomeReported = true
    quietly(async () => deps.tracking.reportUninstallFail(UNINSTALL_FAILED_CODE))
    deps.reportAlert(UNINSTALL_FAILED_ALERT)
  }

  function reportCompletion(): void {
    if (outcomeReported) return
    outcomeReported = true
    quietly(async () => deps.tracking.reportUninstallComplete())
  }

  function lookUpInstalledLocale(): Promise<void> {
    if (localeLookup) return localeLookup
    localeLookup = (async () => {
      if (!native()) return
      try {
        const code = await uninstallerCommands.getInstalledAppLocale({ domestic: false }, bridge)
        if (isGlobalAppLocale(code)) state.locale = code
      } catch {
        // The locale the page started with stays.
      }
    })()
    return localeLookup
  }

  function onStatus(reply: SetupRunStatus | null | undefined): void {
    if (pollTimer === null) return // an outcome already stopped the polling
    if (reply?.phase === 'failed') {
      stopTimers()
      reportFailure()
      state.view = 'confirm'
      log.error('Uninstall failed:', reply.message)
      if (reply.message === 'APP_RUNNING') state.runningDialogOpen = true
      else state.noticeText = texts.value.uninstallFailed
      return
    }
    const percent = typeof reply?.percent === 'number' ? reply.percent : 0
    state.percent = Math.max(state.percent, percent)
    if (reply?.phase === 'completed') {
      stopTimers()
      reportCompletion()
    }
  }

  function onStatusError(error: unknown): void {
    if (pollTimer === null) return
    stopTimers()
    reportFailure()
    state.view = 'confirm'
    log.error('Failed to read uninstall status:', error)
    state.noticeText = texts.value.uninstallStatusFailed
  }

  function pollStatus(): void {
    uninstallerCommands.getSilentNsisUninstallStatus(bridge).then(onStatus, onStatusError)
  }

  async function startRemoval(): Promise<void> {
    outcomeReported = false
    if (!native()) {
      quietly(async () => deps.tracking.reportUninstallBegin())
      state.view = 'progress'
      state.percent = 0
      previewTimer = setInterval(() => {
        state.percent = Math.min(100, state.percent + PREVIEW_STEP_PERCENT)
        if (state.percent >= 100) {
          stopTimers()
          reportCompletion()
        }
      }, PREVIEW_STEP_MS)
      return
    }
    try {
      await uninstallerCommands.startSilentNsisUninstall({ payload: { deleteUserData: state.deleteUserData } }, bridge)
    } catch (error) {
      state.view = 'confirm'
      log.error('Failed to start uninstaller:', error)
      reportFailure()
      if (errorText(error).includes('APP_RUNNING')) state.runningDialogOpen = true
      else state.noticeText = texts.value.uninstallStartFailed
      return
    }
    quietly(async () => deps.tracking.reportUninstallBegin())
    state.view = 'progress'
    state.percent = 0
    stopTimers()
    pollTimer = setInterval(pollStatus, STATUS_POLL_MS)
  }

  // Each press starts an attempt of its own, whose failure is reported even
  // when an earlier attempt's was (the running check and the exit come before
  // the removal's own start).
  async function uninstall(): Promise<void> {
    if (state.busy) return
    state.busy = true
    outcomeReported = false
    try {
      await lookUpInstalledLocale()
      quietly(async () => deps.tracking.reportUninstallClick())
      state.noticeText = ''
      if (native()) {
        let running: unknown
        try {
          running = await uninstallerCommands.isInstalledAppRunning(bridge)
        } catch (error) {
          log.error('Failed to check the installed app:', error)
          reportFailure()
          state.noticeText = texts.value.uninstallStartFailed
          return
        }
        if (running === true) {
          state.runningDialogOpen = true
          return
        }
      }
      await startRemoval()
    } finally {
      state.busy = false
    }
  }

  async function exitInstalledApp(): Promise<void> {
    if (state.busy) return
    state.busy = true
    outcomeReported = false
    try {
      try {
        await uninstallerCommands.exitInstalledApp(bridge)
      } catch (error) {
        log.error('Failed to exit the installed app:', error)
        reportFailure()
        state.runningDialogOpen = false
        state.noticeText = texts.value.exitAppFailed
        return
      }
      state.runningDialogOpen = false
      await startRemoval()
    } finally {
      state.busy = false
    }
  }

  async function closeWindow(): Promise<void> {
    try {
      await bridge.getCurrentWindow().close()
    } catch {
      deps.goHome()
    }
  }

  return {
    state,
    texts,
    mount(): void {
      if (!opened) {
        opened = true
        quietly(async () => deps.tracking.reportUninstallOpen())
      }
      void lookUpInstalledLocale()
    },
    dispose: stopTimers,
    uninstall,
    exitInstalledApp,
    closeRunningDialog(): void {
      if (!state.busy) state.runningDialogOpen = false
    },
    closeNotice(): void {
      state.noticeText = ''
    },
    /** The title bar's close: ignored while a removal runs. */
    closeFromTitleBar(): Promise<void> | void {
      if (state.view === 'progress') return
      return closeWindow()
    },
    closeWindow,
    minimize(): void {
      quietly(() => bridge.getCurrentWindow().minimize())
    },
    /** A primary press outside the controls and dialogs drags the window. */
    pointerDown(event: Pick<MouseEvent, 'button' | 'target'>): void {
      if (event.button !== 0) return
      const target = event.target as Element | null
      if (target && typeof target.closest === 'function' && target.closest(NO_DRAG_SELECTOR)) return
      quietly(() => bridge.getCurrentWindow().startDragging())
    },
  }
}

export type UninstallerPage = ReturnType<typeof createUninstallerPage>
