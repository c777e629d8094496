// What the root component starts in each window, decided by the window's
// label. The services are injected so that the table can be tested with fakes.

import { watch, type InjectionKey, type Ref } from 'vue'
import { getBridge, type Bridge, type UnlistenFn } from '../shell/bridge'
import { startNetworkMonitoring, stopNetworkMonitoring } from '../services/networkMonitor'
import { clearPendingOverseasRoleSelect } from '../services/authSession'
import { initLogin } from '../services/login'
import { startTokenRenewalPolling, stopTokenRenewalPolling } from '../services/tokenRenewal'
import { bindMainWindowAppUpdateInstaller } from '../services/appUpdate'
import { applyPetScale, applyWindowOpacity, loadDesktopPlimSettings } from '../shell/desktopSettings'
import { bindForceUpdateLock } from '../shell/forceUpdateLock'
import { syncNativeMenuLocale } from '../services/nativeMenu'
import { loadRemoteDictionary } from '../services/remoteDictionary'
import { installCrossWindowToast } from '../services/toast'
import { applyAppLocaleLocally, listenSettingsLocale, listenSettingsOpacity, listenSettingsPetScale } from '../shell/settingsBroadcast'
import { syncWindowTitleFromI18n } from '../shell/windowTitle'

/**
 * - none: no label (a plain browser): nothing by label runs.
 * - installer: the installer's window starts nothing but its page; the
 *   dictionary follows the locale (the installer has no native menus and no title grant).
 * - exempt: the uninstaller's window starts nothing but its page.
 * - maintenance: full opacity and the locale watch.
 * - notice: about and oss-notice: full opacity, common steps, locale broadcasts.
 * - main: the pet window, with login, network monitor and token renewal.
 * - auxiliary: panel, login, update, toast and any other label.
 */
export type RootRole = 'none' | 'installer' | 'exempt' | 'maintenance' | 'notice' | 'main' | 'auxiliary'

export function rootRoleForLabel(label: string): RootRole {
  switch (label) {
    case '':
      return 'none'
    case 'installer-shell':
      return 'installer'
    case 'uninstaller-shell':
      return 'exempt'
    case 'maintenance':
      return 'maintenance'
    case 'about':
    case 'oss-notice':
      return 'notice'
    case 'main':
      return 'main'
    default:
      return 'auxiliary'
  }
}

/** Windows granted the title command; the others would only be refused. */
export const TITLE_SYNC_WINDOWS: ReadonlySet<string> = new Set(['main', 'about', 'oss-notice'])

export interface RootServices {
  loadRemoteDictionary(locale: string): Promise<void>
  syncNativeMenuLocale(): Promise<void>
  syncWindowTitle(): Promise<void>
  /** The opacity in percent of the desktop settings record. */
  storedWindowOpacity(): number
  applyWindowOpacity(percent: number): void
  applyPetScale(percent: number): void
  /** Applies a broadcast language to this window's translation instance. */
  applyBroadcastLocale(locale: string): void
  listenSettingsLocale(callback: (locale: string) => void): Promise<UnlistenFn>
  listenSettingsOpacity(callback: (percent: number) => void): Promise<UnlistenFn>
  listenSettingsPetScale(callback: (percent: number) => void): Promise<UnlistenFn>
  installCrossWindowToast(): () => void
  bindForceUpdateLock(): Promise<() => void>
  bindMainWindowAppUpdateInstaller(): () => void
  clearPendingOverseasRoleSelect(): void
  initLogin(): unknown
  startNetworkMonitoring(): void
  stopNetworkMonitoring(): void
  startTokenRenewalPolling(): void
  stopTokenRenewalPolling(): void
}

export const APP_ROOT_SERVICES: InjectionKey<RootServices> = Symbol('app-root-services')

export interface RootI18n {
  locale: Ref<string>
  t(key: string): string
}

export function createRootServices(i18n: RootI18n): RootServices {
  return {
    loadRemoteDictionary: (locale) => loadRemoteDictionary(locale),
    syncNativeMenuLocale: () => syncNativeMenuLocale(),
    syncWindowTitle: () => syncWindowTitleFromI18n((key) => i18n.t(key)),
    storedWindowOpacity: () => loadDesktopPlimSettings().windowOpacity,
    applyWindowOpacity,
    applyPetScale,
    applyBroadcastLocale: (locale) =>
      applyAppLocaleLocally(locale, (next) => {
        i18n.locale.value = next
      }),
    listenSettingsLocale,
    listenSettingsOpacity,
    listenSettingsPetScale,
    installCrossWindowToast,
    bindForceUpdateLock,
    bindMainWindowAppUpdateInstaller,
    clearPendingOverseasRoleSelect,
    initLogin,
    startNetworkMonitoring,
    stopNetworkMonitoring,
    startTokenRenewalPolling,
    stopTokenRenewalPolling,
  }
}

/** This window's label once the bridge is up; "" in a plain browser. */
export async function resolveWindowLabel(bridge: Bridge = getBridge()): Promise<string> {
  if (!bridge.available) return ''
  try {
    await bridge.ready()
  } catch {
    return ''
  }
  return bridge.currentWindowLabel()
}

async function settle(work: () => Promise<unknown> | unknown, what: string): Promise<void> {
  try {
    await work()
  } catch (error) {
    console.warn(`[app] ${what} failed`, error)
  }
}

function attempt(work: () => void, what: string): void {
  try {
    work()
  } catch (error) {
    console.warn(`[app] ${what} failed`, error)
  }
}

/** Starts the window's set-up for its label; returns the function that undoes it. */
export function startAppRoot(label: string, services: RootServices, locale: Ref<string>): () => void {
  const role = rootRoleForLabel(label)
  if (role === 'none') {
    console.info('[app] no native window label (page not running in the program): window set-up skipped')
    return () => {}
  }
  if (role === 'exempt') return () => {}
  if (role === 'installer') {
    const stopWatch = watch(locale, (next) => void settle(() => services.loadRemoteDictionary(next), 'remote dictionary load'))
    return () => stopWatch()
  }

  let stopped = false
  const undo: Array<() => void> = []
  const keep = (register: () => Promise<() => void>, what: string) => {
    let registration: Promise<() => void>
    try {
      registration = register()
    } catch (error) {
      registration = Promise.reject(error)
    }
    registration.then(
      (release) => (stopped ? release() : undo.push(release)),
      (error: unknown) => console.warn(`[app] ${what} failed`, error),
    )
  }

  const syncTitle = TITLE_SYNC_WINDOWS.has(label)
  // The native menus show whether the pet is shown, which only the pet page knows: it alone
  // sends them their texts (it follows every locale change as each window does).
  const syncMenus = role === 'main'
  const refreshTexts = async (current: string) => {
    await settle(() => services.loadRemoteDictionary(current), 'remote dictionary load')
    await Promise.all([
      syncMenus ? settle(() => services.syncNativeMenuLocale(), 'native menu sync') : undefined,
      syncTitle ? settle(() => services.syncWindowTitle(), 'window title sync') : undefined,
    ])
  }

  attempt(
    () => services.applyWindowOpacity(role === 'maintenance' || role === 'notice' ? 100 : services.storedWindowOpacity()),
    'window opacity',
  )

  if (role !== 'maintenance') {
    void refreshTexts(locale.value)
    keep(() => services.listenSettingsLocale((next) => services.applyBroadcastLocale(next)), 'locale listener')
  }
  if (role === 'main' || role === 'auxiliary') {
    keep(() => services.listenSettingsOpacity((percent) => services.applyWindowOpacity(percent)), 'opacity listener')
    if (role === 'auxiliary') {
      keep(() => services.listenSettingsPetScale((percent) => services.applyPetScale(percent)), 'pet-scale listener')
    }
    attempt(() => undo.push(services.installCrossWindowToast()), 'toast relay')
    keep(() => services.bindForceUpdateLock(), 'force-update lock binding')
  }
  if (role === 'main') {
    attempt(() => undo.push(services.bindMainWindowAppUpdateInstaller()), 'update installer binding')
    attempt(() => services.clearPendingOverseasRoleSelect(), 'role selection clean-up')
    attempt(() => services.initLogin(), 'login set-up')
    attempt(() => services.startNetworkMonitoring(), 'network monitor start')
    attempt(() => services.startTokenRenewalPolling(), 'token renewal start')
  }

  const stopWatch = watch(locale, (next) => void refreshTexts(next))

  return () => {
    if (stopped) return
    stopped = true
    stopWatch()
    for (const release of undo.splice(0)) release()
    if (role === 'main') {
      attempt(() => services.stopNetworkMonitoring(), 'network monitor stop')
      attempt(() => services.stopTokenRenewalPolling(), 'token renewal stop')
    }
  }
}
