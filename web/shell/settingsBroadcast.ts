// Cross-window settings: one bus event per desktop setting and one for the
// interface language, sent by the window that changed and stored a value, so
// that every other window follows; and "plim-display-switched" after the pet
// moved to another monitor. Every window hears its own broadcasts too; the
// listeners normalise the payload and drop what is unusable. Applying a
// received value never broadcasts it again.

import { emit, listen, type UnlistenFn } from './bridge'
import { i18n } from './i18n'
import { applyAppLocale, isGlobalAppLocale } from './locale'

export const SETTINGS_PASSTHROUGH_EVENT = 'plim-settings-passthrough'
export const SETTINGS_HOVER_AUTO_HIDE_EVENT = 'plim-settings-hover-auto-hide'
export const SETTINGS_ALWAYS_SHOW_CHEST_EVENT = 'plim-settings-always-show-chest'
export const SETTINGS_GAME_MODE_EVENT = 'plim-settings-game-mode'
export const SETTINGS_OPACITY_EVENT = 'plim-settings-opacity'
export const SETTINGS_PET_SCALE_EVENT = 'plim-settings-pet-scale'
export const SETTINGS_PET_SCALE_DRAG_EVENT = 'plim-settings-pet-scale-drag'
export const SETTINGS_TASKBAR_ICON_EVENT = 'plim-settings-taskbar-icon'
export const SETTINGS_LOCALE_EVENT = 'plim-settings-locale'
export const DISPLAY_SWITCHED_EVENT = 'plim-display-switched'

function field(payload: unknown, name: string): unknown {
  return typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>)[name] : undefined
}

function finiteNumber(value: unknown): number | null {
  if (value === null || value === undefined || value === '' || typeof value === 'boolean') return null
  const n = Number(value)
  return Number.isFinite(n) ? n : null
}

function listenFlag(event: string, name: string, callback: (value: boolean) => void): Promise<UnlistenFn> {
  // A missing or malformed flag reads as false.
  return listen(event, (e) => callback(field(e.payload, name) === true))
}

function listenNumber(event: string, name: string, callback: (value: number) => void): Promise<UnlistenFn> {
  return listen(event, (e) => {
    const value = finiteNumber(field(e.payload, name))
    if (value !== null) callback(value)
  })
}

export const emitSettingsPassthrough = (enabled: boolean): Promise<void> => emit(SETTINGS_PASSTHROUGH_EVENT, { enabled })
export const listenSettingsPassthrough = (callback: (enabled: boolean) => void): Promise<UnlistenFn> =>
  listenFlag(SETTINGS_PASSTHROUGH_EVENT, 'enabled', callback)

export const emitSettingsHoverAutoHide = (enabled: boolean): Promise<void> => emit(SETTINGS_HOVER_AUTO_HIDE_EVENT, { enabled })
export const listenSettingsHoverAutoHide = (callback: (enabled: boolean) => void): Promise<UnlistenFn> =>
  listenFlag(SETTINGS_HOVER_AUTO_HIDE_EVENT, 'enabled', callback)

export const emitSettingsAlwaysShowChest = (enabled: boolean): Promise<void> =>
  emit(SETTINGS_ALWAYS_SHOW_CHEST_EVENT, { enabled })
export const listenSettingsAlwaysShowChest = (callback: (enabled: boolean) => void): Promise<UnlistenFn> =>
  listenFlag(SETTINGS_ALWAYS_SHOW_CHEST_EVENT, 'enabled', callback)

export const emitSettingsGameMode = (enabled: boolean): Promise<void> => emit(SETTINGS_GAME_MODE_EVENT, { enabled })
export const listenSettingsGameMode = (callback: (enabled: boolean) => void): Promise<UnlistenFn> =>
  listenFlag(SETTINGS_GAME_MODE_EVENT, 'enabled', callback)

export const emitSettingsOpacity = (opacityPercent: number): Promise<void> => emit(SETTINGS_OPACITY_EVENT, { opacityPercent })
/** The callback runs for a finite opacity in percent. */
export const listenSettingsOpacity = (callback: (opacityPercent: number) => void): Promise<UnlistenFn> =>
  listenNumber(SETTINGS_OPACITY_EVENT, 'opacityPercent', callback)

export const emitSettingsPetScale = (petScale: number): Promise<void> => emit(SETTINGS_PET_SCALE_EVENT, { petScale })
/** The callback runs for a finite pet scale in percent. */
export const listenSettingsPetScale = (callback: (petScale: number) => void): Promise<UnlistenFn> =>
  listenNumber(SETTINGS_PET_SCALE_EVENT, 'petScale', callback)

export const emitSettingsPetScaleDrag = (active: boolean): Promise<void> => emit(SETTINGS_PET_SCALE_DRAG_EVENT, { active })
export const listenSettingsPetScaleDrag = (callback: (active: boolean) => void): Promise<UnlistenFn> =>
  listenFlag(SETTINGS_PET_SCALE_DRAG_EVENT, 'active', callback)

export const emitSettingsTaskbarIcon = (show: boolean): Promise<void> => emit(SETTINGS_TASKBAR_ICON_EVENT, { show })
export const listenSettingsTaskbarIcon = (callback: (show: boolean) => void): Promise<UnlistenFn> =>
  listenFlag(SETTINGS_TASKBAR_ICON_EVENT, 'show', callback)

export const emitSettingsLocale = (locale: string): Promise<void> => emit(SETTINGS_LOCALE_EVENT, { locale })
/** The callback runs for a non-empty locale text. */
export function listenSettingsLocale(callback: (locale: string) => void): Promise<UnlistenFn> {
  return listen(SETTINGS_LOCALE_EVENT, (e) => {
    const locale = field(e.payload, 'locale')
    if (typeof locale === 'string' && locale !== '') callback(locale)
  })
}

export interface DisplaySwitchedPayload {
  fromFingerprint: string | null
  toFingerprint: string
}

export const emitDisplaySwitched = (payload: DisplaySwitchedPayload): Promise<void> => emit(DISPLAY_SWITCHED_EVENT, payload)
export function listenDisplaySwitched(callback: (payload: DisplaySwitchedPayload) => void): Promise<UnlistenFn> {
  return listen(DISPLAY_SWITCHED_EVENT, (e) => {
    const from = field(e.payload, 'fromFingerprint')
    const to = field(e.payload, 'toFingerprint')
    callback({ fromFingerprint: typeof from === 'string' ? from : null, toFingerprint: typeof to === 'string' ? to : '' })
  })
}

function setWindowLocale(locale: string): void {
  i18n.global.locale.value = locale
}

/**
 * Applies a language chosen in this window (only a selectable one changes
 * anything here) and broadcasts it in every case.
 */
export function setAppLocale(locale: string, setLocale: (locale: string) => void = setWindowLocale): Promise<void> {
  applyAppLocale(locale, setLocale)
  return emitSettingsLocale(locale)
}

/** Applies a broadcast language in this window only; anything but a selectable locale is ignored. */
export function applyAppLocaleLocally(locale: string, setLocale: (locale: string) => void = setWindowLocale): void {
  if (isGlobalAppLocale(locale)) applyAppLocale(locale, setLocale)
}
