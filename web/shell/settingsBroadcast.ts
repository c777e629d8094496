// The settings broadcasts that every window's root follows: the interface
// language, the pets' opacity and their scale. A window hears its own
// broadcasts too. Listeners normalise the payload and drop what is unusable.

import { listen, type UnlistenFn } from './bridge'
import { applyAppLocale, isGlobalAppLocale } from './locale'

export const SETTINGS_LOCALE_EVENT = 'plim-settings-locale'
export const SETTINGS_OPACITY_EVENT = 'plim-settings-opacity'
export const SETTINGS_PET_SCALE_EVENT = 'plim-settings-pet-scale'

function field(payload: unknown, name: string): unknown {
  return typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>)[name] : undefined
}

function finiteNumber(value: unknown): number | null {
  if (value === null || value === undefined || value === '') return null
  const n = Number(value)
  return Number.isFinite(n) ? n : null
}

/** The callback runs for a non-empty locale text. */
export function listenSettingsLocale(callback: (locale: string) => void): Promise<UnlistenFn> {
  return listen(SETTINGS_LOCALE_EVENT, (e) => {
    const locale = field(e.payload, 'locale')
    if (typeof locale === 'string' && locale !== '') callback(locale)
  })
}

/** The callback runs for a finite opacity in percent. */
export function listenSettingsOpacity(callback: (opacityPercent: number) => void): Promise<UnlistenFn> {
  return listen(SETTINGS_OPACITY_EVENT, (e) => {
    const value = finiteNumber(field(e.payload, 'opacityPercent'))
    if (value !== null) callback(value)
  })
}

/** The callback runs for a finite pet scale in percent. */
export function listenSettingsPetScale(callback: (petScale: number) => void): Promise<UnlistenFn> {
  return listen(SETTINGS_PET_SCALE_EVENT, (e) => {
    const value = finiteNumber(field(e.payload, 'petScale'))
    if (value !== null) callback(value)
  })
}

/** Applies a broadcast language in this window only; anything but a global locale is ignored. */
export function applyAppLocaleLocally(locale: string, setLocale: (locale: string) => void): void {
  if (isGlobalAppLocale(locale)) applyAppLocale(locale, setLocale)
}
