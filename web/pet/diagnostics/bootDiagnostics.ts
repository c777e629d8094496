// The block of boot lines the pet page writes into the program log once per
// start: build, runtime, stored settings, the machine as native code reports
// it, the displays and the login state. Every step is guarded: a query that
// fails or outlasts its limit gives null or its fallback record, a group that
// throws writes its failure line, and the collection never rejects. No line
// carries a token or a cookie value.

import { getBridge, type Bridge, type Monitor } from '../../shell/bridge'
import { appCommands, type BootRecord } from '../../shell/commands/app'
import { getCookie as readCookie } from '../../shell/cookie'
import { loadDesktopPlimSettings, MAIN_WINDOW_ALWAYS_ON_TOP, type DesktopPlimSettings } from '../../shell/desktopSettings'
import { i18n } from '../../shell/i18n'
import {
  diagnosticValue,
  diagnosticWindowBounds,
  logDiagnostic,
  physicalBounds,
  type DiagnosticFields,
} from '../../services/diagnosticLog'
import { displayFingerprint, listDisplaysPrimaryFirst } from '../../models/desktop/displayList'

export const BOOT_RECORD_LIMIT_MS = 4000
export const BOOT_QUERY_LIMIT_MS = 2000

const UNAVAILABLE = 'unavailable_or_timeout'

/** What the collection needs of the page; the page passes its own store, login and autostart. */
export interface BootDiagnosticsDeps {
  /** Whether the store holds a signed-in user, and its nickname and cuid as stored. */
  isLoggedIn(): boolean
  nickname(): unknown
  cuid(): unknown
  /** Restores the local click count from the statistics file (before the login bootstrap). */
  hydrateLocalClickCountFromDisk(): Promise<unknown>
  /** Restores the login of a stored token cookie. */
  bootstrapAuthIfInfoToken(): Promise<unknown>
  /** Whether the elevated autostart is on; null when unknown. */
  queryLaunchAtLogin(): Promise<boolean | null>
  /** Whether this build runs the update check. */
  isAppUpdaterEnabled(): boolean
  bridge?: Bridge
  loadSettings?: () => DesktopPlimSettings
  getCookie?: (name: string) => string | null
  locale?: () => string
  userAgent?: () => string
  randomId?: () => string
}

type BootRecordPart = Record<string, unknown>

function isObject(value: unknown): value is BootRecordPart {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** A record part as flat fields: nested values are written as their JSON text by the line writer. */
function partOr(record: BootRecord | null, key: keyof BootRecord, fallback: DiagnosticFields): DiagnosticFields {
  const part = record?.[key]
  return isObject(part) ? (part as DiagnosticFields) : fallback
}

function trimmedOrDash(value: unknown): string {
  const text = typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
  return text === '' ? '-' : text
}

function friendlyNames(record: BootRecord | null, deviceName: string | null): string | null {
  if (deviceName === null || !Array.isArray(record?.display_names)) return null
  const names = record!.display_names
    .filter((entry): entry is BootRecordPart => isObject(entry) && entry.device_name === deviceName)
    .map((entry) => entry.name)
    .filter((name): name is string => typeof name === 'string' && name !== '')
  return names.length > 0 ? names.join(' / ') : null
}

function placeOf(list: Monitor[], monitor: Monitor | null): number | null {
  if (monitor === null) return null
  const key = displayFingerprint(monitor)
  const at = list.findIndex((m) => displayFingerprint(m) === key)
  return at < 0 ? null : at + 1
}

function defaultRandomId(): string {
  return typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function' ? crypto.randomUUID() : ''
}

/** One whole collection; resolves true and never rejects. */
export async function runBootDiagnostics(deps: BootDiagnosticsDeps): Promise<true> {
  const bridge = deps.bridge ?? getBridge()
  const line = (area: string, fields: DiagnosticFields, level: 'info' | 'warn' = 'info') =>
    logDiagnostic(area, 'boot', fields, level)

  // 1. The native record is asked for at once and waited for later.
  const recordQuery = diagnosticValue(() => appCommands.getBootDiagnostics(bridge), null, BOOT_RECORD_LIMIT_MS)

  // 2. Build and runtime.
  const [version, product, bundle, frameworkVersion] = await Promise.all([
    diagnosticValue(() => bridge.getVersion(), null, BOOT_QUERY_LIMIT_MS),
    diagnosticValue(() => bridge.getName(), null, BOOT_QUERY_LIMIT_MS),
    diagnosticValue(() => bridge.getIdentifier(), null, BOOT_QUERY_LIMIT_MS),
    diagnosticValue(() => bridge.invoke<string>('plugin:app|framework_version'), null, BOOT_QUERY_LIMIT_MS),
  ])
  let locale: string | null = null
  let userAgent: string | null = null
  let updaterEnabled: boolean | null = null
  try {
    locale = deps.locale ? deps.locale() : String(i18n.global.locale.value)
  } catch {
    locale = null
  }
  try {
    userAgent = deps.userAgent ? deps.userAgent() : navigator.userAgent
  } catch {
    userAgent = null
  }
  try {
    updaterEnabled = deps.isAppUpdaterEnabled()
  } catch {
    updaterEnabled = null
  }
  await line('APP', {
    session: (deps.randomId ?? defaultRandomId)(),
    version,
    product,
    bundle,
    mode: 'release',
    build_mode: 'global-prod',
    locale,
    timestamp_timezone: 'UTC',
  })
  await line('RUNTIME', {
    framework_version: frameworkVersion,
    always_on_top_policy: MAIN_WINDOW_ALWAYS_ON_TOP,
    updater_enabled: updaterEnabled,
    user_agent: userAgent,
  })

  // 3. Stored settings and the autostart as it really is.
  try {
    const settings = (deps.loadSettings ?? loadDesktopPlimSettings)()
    const actual = await diagnosticValue(() => deps.queryLaunchAtLogin(), null, BOOT_QUERY_LIMIT_MS)
    await line('SETTINGS', {
      group: 'appearance',
      opacity_percent: settings.windowOpacity,
      pet_scale_percent: settings.petScale,
      hover_transparent: settings.hoverAutoHide,
      always_show_chest: settings.alwaysShowChest,
    })
    await line('SETTINGS', { group: 'interaction', drag_disabled: settings.windowPassthrough, game_mode: settings.gameMode })
    await line('SETTINGS', { group: 'window', show_taskbar_icon: settings.showTaskbarIcon, position_preset: settings.position })
    await line('SETTINGS', {
      group: 'startup',
      launch_at_login_saved: settings.launchAtLogin,
      launch_at_login_actual: actual,
    })
  } catch {
    await line('SETTINGS', { status: 'collection_failed' }, 'warn')
  }

  // 4. The machine.
  const record = await recordQuery
  const unavailable = { status: UNAVAILABLE }
  await line('SYSTEM', partOr(record, 'system', unavailable))
  await line('RUNTIME', partOr(record, 'runtime', { webview_version: null }))
  await line('CPU', partOr(record, 'cpu', unavailable))
  await line('MEMORY', partOr(record, 'memory', unavailable))
  const gpus = Array.isArray(record?.gpus) ? (record!.gpus as unknown[]) : null
  if (gpus === null) {
    await line('GPU', { status: UNAVAILABLE, active_renderer: null })
  } else {
    await line('GPU', { count: gpus.length, active_renderer: null })
    for (const gpu of gpus) await line('GPU', isObject(gpu) ? (gpu as DiagnosticFields) : {})
  }

  // 5. Displays.
  try {
    const [list, primary, current, windowBounds] = await Promise.all([
      diagnosticValue(() => listDisplaysPrimaryFirst(bridge), null, BOOT_QUERY_LIMIT_MS),
      diagnosticValue(() => bridge.primaryMonitor(), null, BOOT_QUERY_LIMIT_MS),
      diagnosticValue(() => bridge.currentMonitor(), null, BOOT_QUERY_LIMIT_MS),
      diagnosticWindowBounds(bridge.getCurrentWindow()),
    ])
    const monitors = list ?? []
    await line('DISPLAY', {
      count: list === null ? null : monitors.length,
      current: placeOf(monitors, current),
      primary: placeOf(monitors, primary),
      window_bounds_px: windowBounds,
    })
    const primaryKey = primary === null ? null : displayFingerprint(primary)
    const currentKey = current === null ? null : displayFingerprint(current)
    for (const [i, monitor] of monitors.entries()) {
      const key = displayFingerprint(monitor)
      await line('DISPLAY', {
        index: i + 1,
        name: friendlyNames(record, monitor.name),
        device_name: monitor.name,
        primary: primaryKey === null ? null : key === primaryKey,
        current: currentKey === null ? null : key === currentKey,
        bounds_px: physicalBounds(monitor.position, monitor.size),
        work_area_px: physicalBounds(monitor.workArea.position, monitor.workArea.size),
        scale: monitor.scaleFactor,
      })
    }
  } catch {
    await line('DISPLAY', { status: 'collection_failed' }, 'warn')
  }

  // 6. Login: a stored token restores the session, after the click count it must not overwrite.
  try {
    const hasToken = (deps.getCookie ?? readCookie)('infoToken') !== null
    if (hasToken && !deps.isLoggedIn()) {
      await deps.hydrateLocalClickCountFromDisk()
      await deps.bootstrapAuthIfInfoToken()
    }
    const loggedIn = deps.isLoggedIn()
    await line('AUTH', {
      logged_in: loggedIn,
      nickname: loggedIn ? trimmedOrDash(deps.nickname()) : '-',
      cuid: loggedIn ? trimmedOrDash(deps.cuid()) : '-',
    })
  } catch {
    await line('AUTH', { status: 'bootstrap_failed' }, 'warn')
  }
  return true
}

let started: Promise<boolean> | null = null

/**
 * The pet page's once-per-start call: outside the native shell it resolves true
 * at once; otherwise the first call starts the collection and every call gets
 * that same promise, which resolves false instead of failing.
 */
export function collectBootDiagnostics(deps: BootDiagnosticsDeps): Promise<boolean> {
  const bridge = deps.bridge ?? getBridge()
  if (!bridge.available) return Promise.resolve(true)
  started ??= runBootDiagnostics(deps).catch(() => false)
  return started
}

/** Forgets the collection of this start (tests only). */
export function resetBootDiagnosticsForTests(): void {
  started = null
}
