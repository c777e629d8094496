// Everything language-bound that the installer and uninstaller pages share:
// their own ten-locale table (they use neither the shell's tables nor remote
// dictionaries), the error texts of the installer shell's codes, the saved
// installer locale and the small images of both pages.

import { getInitialAppLocale, isGlobalAppLocale, type AppLocale, type ForeignAppLocale } from '../../shell/locale'
import type { InstallErrorTexts, InstallerTexts, InstallerLocaleTables } from './installerTextKeys'
import { de } from './locales/de'
import { en } from './locales/en'
import { es } from './locales/es'
import { fr } from './locales/fr'
import { jp } from './locales/jp'
import { kr } from './locales/kr'
import { pt } from './locales/pt'
import { th } from './locales/th'
import { tw } from './locales/tw'
import { zh } from './locales/zh'
import checkMarkIcon from './assets/check-mark.svg'
import closeWindowIcon from './assets/close-window.svg'
import minimizeWindowIcon from './assets/minimize-window.svg'
import tickIcon from './assets/tick.svg'

export * from './installerTextKeys'

const TABLES: Readonly<Record<AppLocale, InstallerLocaleTables>> = { zh, en, tw, jp, kr, fr, de, es, pt, th }

export const INSTALLER_TRANSLATIONS: Readonly<Record<AppLocale, InstallerTexts>> = Object.fromEntries(
  Object.entries(TABLES).map(([locale, tables]) => [locale, tables.texts]),
) as Record<AppLocale, InstallerTexts>

export const INSTALL_ERROR_TEXTS: Readonly<Record<AppLocale, InstallErrorTexts>> = Object.fromEntries(
  Object.entries(TABLES).map(([locale, tables]) => [locale, tables.errors]),
) as Record<AppLocale, InstallErrorTexts>

/** The images both pages use: window buttons, the checkbox tick and the success check mark. */
export const INSTALLER_IMAGES = {
  minimizeWindow: minimizeWindowIcon,
  closeWindow: closeWindowIcon,
  tick: tickIcon,
  checkMark: checkMarkIcon,
} as const

export const INSTALLER_LOCALE_STORAGE_KEY = 'installer-ui-locale'

type LocaleStorage = Pick<Storage, 'getItem' | 'setItem'> | null

function pageStorage(): LocaleStorage {
  try {
    return globalThis.localStorage ?? null
  } catch {
    return null
  }
}

/** The saved installer locale when it is one of the nine global locales. */
export function loadSavedInstallerLocale(storage: LocaleStorage = pageStorage()): ForeignAppLocale | null {
  try {
    const saved = storage?.getItem(INSTALLER_LOCALE_STORAGE_KEY) ?? null
    return isGlobalAppLocale(saved) ? saved : null
  } catch {
    return null
  }
}

export function saveInstallerLocale(locale: ForeignAppLocale, storage: LocaleStorage = pageStorage()): void {
  try {
    storage?.setItem(INSTALLER_LOCALE_STORAGE_KEY, locale)
  } catch {
    // The choice then lasts for this page only.
  }
}

/** The saved installer locale, else the shell's initial locale when it is global, else English. */
export function resolveInstallerLocale(
  storage: LocaleStorage = pageStorage(),
  initialAppLocale: () => string = () => getInitialAppLocale(),
): ForeignAppLocale {
  const saved = loadSavedInstallerLocale(storage)
  if (saved) return saved
  const initial = initialAppLocale()
  return isGlobalAppLocale(initial) ? initial : 'en'
}
