// The one record of desktop preferences, shared by every window through local
// storage. It is read afresh by every reader; a window that changes a value
// also broadcasts it. What is stored is read defensively: a value of the wrong
// type or out of range falls back to its default or is clamped, an entry
// that is not a JSON object (or is unreasonably large) gives the defaults, and
// each bad entry is reported once per window. Keys this version does not know
// (a newer version's settings) are kept and written back unchanged.

export const DESKTOP_PLIM_SETTINGS_STORAGE_KEY = 'nolumoxle-settings'

export const PET_SCALE_MIN = 50
export const PET_SCALE_MAX = 200
export const PET_SCALE_DEFAULT = 100

/** Every placement request asks for an always-on-top pet window. */
export const MAIN_WINDOW_ALWAYS_ON_TOP = true
/** The pet window covers its monitor; this is the only layout mode. */
export const MAIN_PET_FULLSCREEN_SHELL = true
/** The native input overlay takes the mouse over the pet. */
export const MAIN_PET_NATIVE_INPUT_POC = true

/** A stored entry longer than this is not a settings record. */
export const MAX_STORED_SETTINGS_LENGTH = 64 * 1024

export type DesktopPetPosition = 'topLeft' | 'topRight' | 'bottomLeft' | 'bottomRight'
export const DESKTOP_PET_POSITIONS: readonly DesktopPetPosition[] = ['topLeft', 'topRight', 'bottomLeft', 'bottomRight']

export interface DesktopPlimSettings {
  onlyShowSelf: boolean
  position: DesktopPetPosition
  windowOpacity: number
  petScale: number
  windowPassthrough: boolean
  hoverAutoHide: boolean
  alwaysShowChest: boolean
  gameMode: boolean
  autoGameModeOnFullscreen: boolean
  launchAtLogin: boolean
  showTaskbarIcon: boolean
}

export const DEFAULT_DESKTOP_PLIM_SETTINGS: Readonly<DesktopPlimSettings> = Object.freeze({
  onlyShowSelf: false,
  position: 'bottomRight',
  windowOpacity: 100,
  petScale: PET_SCALE_DEFAULT,
  windowPassthrough: false,
  hoverAutoHide: false,
  alwaysShowChest: false,
  gameMode: false,
  autoGameModeOnFullscreen: true,
  launchAtLogin: false,
  showTaskbarIcon: true,
})

/** The keys in the order they are written. */
export const DESKTOP_PLIM_SETTINGS_KEYS: readonly (keyof DesktopPlimSettings)[] = [
  'onlyShowSelf',
  'position',
  'windowOpacity',
  'petScale',
  'windowPassthrough',
  'hoverAutoHide',
  'alwaysShowChest',
  'gameMode',
  'autoGameModeOnFullscreen',
  'showTaskbarIcon',
  'launchAtLogin',
]

const BOOLEAN_KEYS = [
  'windowPassthrough',
  'hoverAutoHide',
  'alwaysShowChest',
  'gameMode',
  'autoGameModeOnFullscreen',
  'launchAtLogin',
  'showTaskbarIcon',
] as const

/** Keys of earlier versions: dropped when read, never written again. */
const RETIRED_KEYS: ReadonlySet<string> = new Set(['alwaysOnTop', 'petDockVisible'])
const KNOWN_KEYS: ReadonlySet<string> = new Set(DESKTOP_PLIM_SETTINGS_KEYS)

/** Pet scale in percent: a finite number rounded (halves up) into 50..200; anything else 100. */
export function clampPetScale(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return PET_SCALE_DEFAULT
  return Math.min(PET_SCALE_MAX, Math.max(PET_SCALE_MIN, Math.round(value)))
}

/** Opacity in percent within 0..100 (not rounded); anything but a finite number gives `fallback`. */
export function clampWindowOpacity(value: unknown, fallback = 100): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return fallback
  return Math.min(100, Math.max(0, value))
}

function defaults(): DesktopPlimSettings {
  return { ...DEFAULT_DESKTOP_PLIM_SETTINGS }
}

/** Copies a key the record does not know as plain data, "__proto__" included. */
function keepUnknown(target: object, key: string, value: unknown): void {
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true })
}

type StorageLike = Pick<Storage, 'getItem' | 'setItem'>

function pageStorage(): StorageLike | null {
  return globalThis.localStorage ?? null
}

let lastReported: string | null = null

function reportOnce(stored: string, problems: string[]): void {
  if (problems.length === 0 || stored === lastReported) return
  lastReported = stored
  console.warn(`[settings] stored desktop settings partly unusable: ${problems.join('; ')}`)
}

/** Reads one stored record; returns the usable settings and what was wrong with the entry. */
export function readStoredDesktopPlimSettings(stored: string | null | undefined): {
  settings: DesktopPlimSettings
  problems: string[]
} {
  const settings = defaults()
  if (!stored) return { settings, problems: [] }
  if (stored.length > MAX_STORED_SETTINGS_LENGTH) return { settings, problems: [`entry of ${stored.length} characters`] }
  let parsed: unknown
  try {
    parsed = JSON.parse(stored)
  } catch {
    return { settings, problems: ['not JSON'] }
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return { settings, problems: ['not an object'] }
  const record = parsed as Record<string, unknown>
  const problems: string[] = []
  const has = (key: string) => Object.prototype.hasOwnProperty.call(record, key)

  for (const key of Object.keys(record)) {
    if (!KNOWN_KEYS.has(key) && !RETIRED_KEYS.has(key)) keepUnknown(settings, key, record[key])
  }
  // Only the JSON value true counts; anything else is off.
  if (has('onlyShowSelf')) settings.onlyShowSelf = record.onlyShowSelf === true
  if (has('position')) {
    const position = record.position
    if (typeof position === 'string' && (DESKTOP_PET_POSITIONS as readonly string[]).includes(position)) {
      settings.position = position as DesktopPetPosition
    } else {
      problems.push('position')
    }
  }
  if (has('windowOpacity')) {
    const opacity = record.windowOpacity
    settings.windowOpacity = clampWindowOpacity(opacity)
    if (typeof opacity !== 'number' || settings.windowOpacity !== opacity) problems.push('windowOpacity')
  }
  if (has('petScale')) {
    settings.petScale = clampPetScale(record.petScale)
    if (typeof record.petScale !== 'number' || !Number.isFinite(record.petScale)) problems.push('petScale')
  }
  for (const key of BOOLEAN_KEYS) {
    if (!has(key)) continue
    const value = record[key]
    if (typeof value === 'boolean') settings[key] = value
    else problems.push(key)
  }
  return { settings, problems }
}

/** The stored record over the defaults; never throws. */
export function loadDesktopPlimSettings(storage: StorageLike | null = null): DesktopPlimSettings {
  let stored: string | null
  try {
    stored = (storage ?? pageStorage())?.getItem(DESKTOP_PLIM_SETTINGS_STORAGE_KEY) ?? null
  } catch {
    return defaults()
  }
  const { settings, problems } = readStoredDesktopPlimSettings(stored)
  if (stored) reportOnce(stored, problems)
  return settings
}

/**
 * Merges `patch` into the stored record and writes the eleven keys in their
 * order, followed by the stored keys this version does not know. A failing
 * storage write reaches the caller.
 */
export function persistDesktopPlimSettings(
  patch: Partial<DesktopPlimSettings>,
  storage: StorageLike | null = null,
): DesktopPlimSettings {
  const current = loadDesktopPlimSettings(storage)
  const merged: DesktopPlimSettings = { ...current, ...patch }
  merged.petScale = clampPetScale(merged.petScale)
  merged.windowOpacity = clampWindowOpacity(merged.windowOpacity, current.windowOpacity)
  const ordered: Record<string, unknown> = {}
  for (const key of DESKTOP_PLIM_SETTINGS_KEYS) ordered[key] = merged[key]
  for (const [key, value] of Object.entries(merged)) {
    if (!KNOWN_KEYS.has(key) && !RETIRED_KEYS.has(key)) keepUnknown(ordered, key, value)
  }
  const target = storage ?? pageStorage()
  if (!target) throw new Error('local storage unavailable')
  target.setItem(DESKTOP_PLIM_SETTINGS_STORAGE_KEY, JSON.stringify(ordered))
  return ordered as unknown as DesktopPlimSettings
}

function rootStyle(root?: HTMLElement): CSSStyleDeclaration | null {
  const element = root ?? (typeof document === 'undefined' ? null : document.documentElement)
  return element?.style ?? null
}

/** Sets the page's opacity variable ("--window-opacity", 0..1). */
export function applyWindowOpacity(percent: number, root?: HTMLElement): void {
  rootStyle(root)?.setProperty('--window-opacity', String(clampWindowOpacity(percent) / 100))
}

/** Sets the page's scale variable ("--pet-scale"). */
export function applyPetScale(value: number, root?: HTMLElement): void {
  rootStyle(root)?.setProperty('--pet-scale', String(clampPetScale(value) / 100))
}
