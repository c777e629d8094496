// The installer page's state and operations, outside the component so that
// they can be tested without rendering. The bridge, storage, tracking and the
// browser's own facilities are injected.

import { computed, reactive, type ComputedRef } from 'vue'
import { LogicalSize, type Bridge } from '../../shell/bridge'
import { installerCommands } from '../../shell/commands/setupShells'
import { isDomesticApp } from '../../shell/buildConstants'
import { detectGlobalLocaleFromLanguageTags, type ForeignAppLocale } from '../../shell/locale'
import {
  INSTALL_FOLDER_RULES,
  defaultInstallDirectory,
  loadSavedInstallDirectory,
  saveInstallDirectory,
  type FolderRules,
} from './installFolder'
import { errorCodeOf, installErrorText, runSilentInstall, type InstallProgress, type InstallRequest } from './installRun'
import {
  INSTALLER_TRANSLATIONS,
  loadSavedInstallerLocale,
  resolveInstallerLocale,
  saveInstallerLocale,
  type InstallerTexts,
} from './installerTranslations'

export type InstallerPageName = 'install' | 'progress' | 'failed' | 'success'
export type InstallerDialog = 'agreement' | 'existing-directory' | 'exit-confirm' | 'notice'

export const WINDOW_WIDTH = 720
export const WINDOW_HEIGHT = 456
export const WINDOW_HEIGHT_WITH_OPTIONS = 576
export const OTA_LAUNCH_DELAY_MS = 1200
/** The base-directory number of the local data folder for plugin:path|resolve_directory. */
export const LOCAL_DATA_DIRECTORY = 5
/** Shown outside the program, where no path facility answers. */
export const PREVIEW_INSTALL_DIRECTORY = '~/.local/share/NoluMoxleGlobal'

/** Clicks that land on these start no window drag. */
export const NO_DRAG_SELECTOR = 'button, input, label, a, select, textarea, [role="dialog"], [role="listbox"]'

export interface InstallerTracking {
  reportInstallOpen(): unknown
  reportInstallClick(): unknown
  reportInstallBegin(): unknown
  reportInstallComplete(): unknown
  reportInstallFail(code: string): unknown
}

export interface InstallerPageDeps {
  bridge: Bridge
  storage: Pick<Storage, 'getItem' | 'setItem'> | null
  tracking: InstallerTracking
  reportAlert(key: string): void
  /** Opens an address in a new browsing context. */
  openBrowsingContext(url: string): void
  /** Switches the page to the root route. */
  goHome(): void
  initialAppLocale?: () => string
  folderRules?: FolderRules
}

export interface InstallerPageState {
  page: InstallerPageName
  dialog: InstallerDialog | null
  noticeText: string
  agreementAccepted: boolean
  customOptionsOpen: boolean
  installDirectory: string
  /** The default folder is still being looked up (install waits for it). */
  folderLookupPending: boolean
  locale: ForeignAppLocale
  languageMenuOpen: boolean
  localeChosen: boolean
  progress: InstallProgress
  failureText: string
  lastRunOta: boolean
}

function quietly(work: () => Promise<unknown>): void {
  try {
    work().catch(() => {})
  } catch {
    // A facility that throws at once fails as quietly as one that rejects.
  }
}

export function createInstallerPage(deps: InstallerPageDeps) {
  const { bridge } = deps
  const rules = deps.folderRules ?? INSTALL_FOLDER_RULES
  const native = () => bridge.available
  const savedFolder = loadSavedInstallDirectory(deps.storage, rules)
  let folderChosen = savedFolder !== null

  const state = reactive<InstallerPageState>({
    page: 'install',
    dialog: null,
    noticeText: '',
    agreementAccepted: false,
    customOptionsOpen: false,
    installDirectory: savedFolder ?? (native() ? '' : PREVIEW_INSTALL_DIRECTORY),
    folderLookupPending: native() && savedFolder === null,
    locale: resolveInstallerLocale(deps.storage, deps.initialAppLocale),
    languageMenuOpen: false,
    localeChosen: loadSavedInstallerLocale(deps.storage) !== null,
    progress: { percent: 0 },
    failureText: '',
    lastRunOta: false,
  })
  const texts: ComputedRef<InstallerTexts> = computed(() => INSTALLER_TRANSLATIONS[state.locale])

  let cancelRun: (() => void) | null = null
  let otaLaunchTimer: ReturnType<typeof setTimeout> | null = null
  let disposed = false

  const currentWindow = () => bridge.getCurrentWindow()
  const setWindowHeight = (height: number) => quietly(() => currentWindow().setSize(new LogicalSize(WINDOW_WIDTH, height)))

  function showInstallerNotice(text: string): void {
    state.noticeText = text
    state.dialog = 'notice'
  }

  async function closeInstallerWindow(): Promise<void> {
    state.dialog = null
    try {
      await currentWindow().close()
    } catch {
      deps.goHome()
    }
  }

  async function launchInstalledApp(): Promise<void> {
    try {
      await installerCommands.launchInstalledApp({ locale: state.locale }, bridge)
    } catch (error) {
      if (!native()) return showInstallerNotice(texts.value.previewLaunchNotice)
      console.error('Failed to launch installed app:', error)
      const code = errorCodeOf(error)
      if (code === 'INSTALL_FILE_REPLACE_FAILED' || code === 'INSTALL_MAIN_BINARY_MISSING') {
        state.failureText = installErrorText(error, state.locale, texts.value, 'install')
        state.page = 'failed'
      } else {
        showInstallerNotice(installErrorText(error, state.locale, texts.value, 'launch'))
      }
      return
    }
    await closeInstallerWindow()
  }

  function clearOtaLaunch(): void {
    if (otaLaunchTimer !== null) clearTimeout(otaLaunchTimer)
    otaLaunchTimer = null
  }

  function startInstall(otaUpdate: boolean): void {
    if (state.page === 'progress') return
    cancelRun?.()
    clearOtaLaunch()
    state.lastRunOta = otaUpdate
    state.failureText = ''
    state.dialog = null
    void deps.tracking.reportInstallBegin()
    state.customOptionsOpen = false
    setWindowHeight(WINDOW_HEIGHT)
    state.page = 'progress'
    state.progress = { percent: 0 }

    const request: InstallRequest = {
      installPath: state.installDirectory,
      createDesktopShortcut: true,
      createStartMenuShortcut: true,
      domestic: isDomesticApp,
      locale: state.locale,
      otaUpdate,
    }
    const run = runSilentInstall(
      request,
      (progress) => {
        state.progress = progress
        if (progress.percent >= 100 && state.page === 'progress') state.page = 'success'
      },
      { invoke: (command, args) => bridge.invoke(command, args), isNativeRuntime: native },
    )
    cancelRun = run.cancel
    run.done.then(
      () => {
        void deps.tracking.reportInstallComplete()
        if (otaUpdate && !disposed) otaLaunchTimer = setTimeout(() => void launchInstalledApp(), OTA_LAUNCH_DELAY_MS)
      },
      (error: unknown) => {
        console.error('Installation failed:', error)
        void deps.tracking.reportInstallFail('install_failed')
        deps.reportAlert('installer:install_failed')
        state.failureText = installErrorText(error, state.locale, texts.value, 'install')
        state.page = 'failed'
      },
    )
  }

  async function requestInstall(trackClick: boolean): Promise<void> {
    // Without a folder the shell could only refuse the path.
    if (state.installDirectory === '') return
    if (trackClick) void deps.tracking.reportInstallClick()
    if (!state.agreementAccepted) {
      state.dialog = 'agreement'
      return
    }
    try {
      const reply = await installerCommands.inspectInstallDirectory({ payload: { installPath: state.installDirectory } }, bridge)
      if (reply?.hasExistingInstallation === true) {
        state.dialog = 'existing-directory'
        return
      }
    } catch (error) {
      if (native()) {
        console.error('Failed to inspect installation directory:', error)
        showInstallerNotice(installErrorText(error, state.locale, texts.value, 'install'))
        return
      }
    }
    startInstall(false)
  }

  function agreeAndContinue(): void {
    state.agreementAccepted = true
    state.dialog = null
    void requestInstall(false)
  }

  async function pickInstallDirectory(): Promise<void> {
    try {
      const chosen = await bridge.invoke<unknown>('plugin:dialog|open', {
        options: {
          directory: true,
          multiple: false,
          defaultPath: state.installDirectory,
          title: texts.value.directoryPickerTitle,
        },
      })
      if (typeof chosen !== 'string' || chosen.trim() === '') return
      state.installDirectory = rules.normalize(chosen)
      folderChosen = true
      state.folderLookupPending = false
      saveInstallDirectory(state.installDirectory, deps.storage)
    } catch {
      // A cancelled or failed picker leaves the folder as it was.
    }
  }

  function changeDirectory(): void {
    state.dialog = null
    void pickInstallDirectory()
  }

  function chooseInstallerLocale(locale: ForeignAppLocale): void {
    state.localeChosen = true
    state.locale = locale
    saveInstallerLocale(locale, deps.storage)
    state.languageMenuOpen = false
  }

  async function applySystemInstallerLocale(): Promise<void> {
    if (!native() || state.localeChosen) return
    try {
      const languages = await installerCommands.getPreferredSystemUiLanguages(bridge)
      if (state.localeChosen || !Array.isArray(languages)) return
      const tags = languages.filter((tag): tag is string => typeof tag === 'string')
      if (tags.length > 0) state.locale = detectGlobalLocaleFromLanguageTags(tags)
    } catch {
      // The locale of the start stays.
    }
  }

  async function resolveDefaultInstallDirectory(): Promise<void> {
    if (folderChosen || !native()) return
    try {
      const folder = await bridge.invoke<unknown>('plugin:path|resolve_directory', { directory: LOCAL_DATA_DIRECTORY })
      if (!folderChosen && typeof folder === 'string' && folder !== '') {
        state.installDirectory = defaultInstallDirectory(folder, rules)
      }
    } catch {
      // No default: the user chooses the folder.
    } finally {
      state.folderLookupPending = false
    }
    // Install stays disabled without a folder: the folder row says why.
    if (state.installDirectory === '' && !state.customOptionsOpen && !disposed) toggleCustomOptions()
  }

  function requestCloseInstaller(): void {
    state.languageMenuOpen = false
    if (state.page === 'progress') return
    if (state.page === 'success') {
      void closeInstallerWindow()
      return
    }
    state.dialog = 'exit-confirm'
  }

  function toggleCustomOptions(): void {
    state.customOptionsOpen = !state.customOptionsOpen
    setWindowHeight(state.customOptionsOpen ? WINDOW_HEIGHT_WITH_OPTIONS : WINDOW_HEIGHT)
  }

  function minimizeInstaller(): void {
    quietly(() => currentWindow().minimize())
  }

  function startWindowDrag(event: Pick<MouseEvent, 'button' | 'target'>): void {
    if (event.button !== 0) return
    const target = event.target as Element | null
    if (target && typeof target.closest === 'function' && target.closest(NO_DRAG_SELECTOR)) return
    quietly(() => currentWindow().startDragging())
  }

  async function openAgreementLink(url: string): Promise<void> {
    if (native()) {
      try {
        await bridge.invoke('plugin:opener|open_url', { url })
        return
      } catch {
        // Falls back to a browsing context of the page.
      }
    }
    deps.openBrowsingContext(url)
  }

  /** On mount: the open event, the system languages and the default folder, then the launch mode. */
  async function mount(): Promise<void> {
    void deps.tracking.reportInstallOpen()
    await Promise.all([applySystemInstallerLocale(), resolveDefaultInstallDirectory()])
    if (!native() || disposed) return
    try {
      const mode = await installerCommands.getInstallerLaunchMode(bridge)
      if (mode?.otaUpdate === true && !disposed) startInstall(true)
    } catch {
      // The normal install page stays.
    }
  }

  function unmount(): void {
    disposed = true
    cancelRun?.()
    cancelRun = null
    clearOtaLaunch()
  }

  return {
    state,
    texts,
    mount,
    unmount,
    requestInstall,
    agreeAndContinue,
    startInstall,
    launchInstalledApp,
    pickInstallDirectory,
    changeDirectory,
    chooseInstallerLocale,
    applySystemInstallerLocale,
    requestCloseInstaller,
    closeInstallerWindow,
    showInstallerNotice,
    toggleCustomOptions,
    minimizeInstaller,
    startWindowDrag,
    openAgreementLink,
  }
}

export type InstallerPage = ReturnType<typeof createInstallerPage>

/** The progress title: `installing` with its first capital X replaced by the percent. */
export function progressTitle(texts: InstallerTexts, percent: number): string {
  return texts.installing.replace('X', String(Math.round(percent)))
}
