// Operations the shell calls whose own modules are not written yet: remote
// dictionaries, desktop settings and native menus, the toast relay, the
// force-update lock and update installer, login and token renewal, analytics
// and the maintenance-notice request. Each does the least the shell needs so
// that every window starts; the owning modules replace these one by one.

import { getBridge } from './bridge'

/** Remote dictionaries: until they load, the built-in tables are the only texts. */
export async function loadRemoteDictionary(_locale?: string, _options?: { force?: boolean }): Promise<void> {}

/** Pushes the localized tray and dock menu labels; the menus keep their built-in labels meanwhile. */
export async function syncNativeMenuLocale(_petScale?: number): Promise<void> {}

/** Shows toasts of other windows in this one; returns the uninstall function. */
export function installCrossWindowToast(): () => void {
  return () => {}
}

/** Follows the force-update lock into the page; resolves to the unlisten function. */
export async function bindForceUpdateLock(): Promise<() => void> {
  return () => {}
}

/** In the window `main`, runs update installs requested by other windows; returns the unbind function. */
export function bindMainWindowAppUpdateInstaller(): () => void {
  return () => {}
}

/** Binds the browser-login callback in the window `main`. */
export function initLogin(): void {}

export function startTokenRenewalPolling(): void {}

export function stopTokenRenewalPolling(): void {}

/** Initialises the analytics instance and the tracking common properties of this page. */
export function initPageAnalytics(): void {}

const OVERSEAS_PENDING_ROLE_SELECT_KEY = 'overseas-pending-role-select'

export function clearPendingOverseasRoleSelect(): void {
  try {
    globalThis.localStorage?.removeItem(OVERSEAS_PENDING_ROLE_SELECT_KEY)
  } catch {
    // Storage refused: nothing pending can be read either.
  }
}

const DESKTOP_PLIM_SETTINGS_STORAGE_KEY = 'nolumoxle-settings'

/** Pet scale in percent: rounded and kept within 50..200; anything but a finite number gives 100. */
export function clampPetScale(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 100
  return Math.min(200, Math.max(50, Math.round(value)))
}

/** The two values of the desktop settings record the shell applies at start. */
export function loadDesktopPlimSettings(): { windowOpacity: number; petScale: number } {
  let stored: unknown = null
  try {
    const text = globalThis.localStorage?.getItem(DESKTOP_PLIM_SETTINGS_STORAGE_KEY)
    stored = text ? JSON.parse(text) : null
  } catch {
    stored = null
  }
  const record = typeof stored === 'object' && stored !== null ? (stored as Record<string, unknown>) : {}
  const opacity = record.windowOpacity
  return {
    windowOpacity: typeof opacity === 'number' && Number.isFinite(opacity) ? opacity : 100,
    petScale: clampPetScale(record.petScale),
  }
}

function setRootVariable(name: string, value: string): void {
  if (typeof document === 'undefined') return
  document.documentElement.style.setProperty(name, value)
}

export function applyWindowOpacity(percent: number): void {
  const clamped = Number.isFinite(percent) ? Math.min(100, Math.max(0, percent)) : 100
  setRootVariable('--window-opacity', String(clamped / 100))
}

export function applyPetScale(value: number): void {
  setRootVariable('--pet-scale', String(clampPetScale(value) / 100))
}

let maintenanceNoticeRequested = false

/** Asks the native side once for the maintenance notice (with the built-in texts). */
export function openMaintenanceNotice(_body: unknown): void {
  if (maintenanceNoticeRequested) return
  maintenanceNoticeRequested = true
  setTimeout(() => {
    getBridge()
      .invoke('open_maintenance_notice', { payload: null })
      .catch((error: unknown) => {
        console.error('[maintenance-notice] open failed', error)
        maintenanceNoticeRequested = false
      })
  }, 0)
}
