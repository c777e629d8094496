// What the about window shares with the pet page and the settings tab: its
// link, its title in each language, and the "do not show at start" flag.

export const ABOUT_LINK = 'app://about'
export const ABOUT_STARTUP_SKIP_KEY = 'about_startup_skip'

const ABOUT_TITLES: Readonly<Record<string, string>> = {
  zh: '关于Nolu Moxle',
  en: 'About Nolu Moxle',
  tw: '關於Nolu Moxle',
  jp: 'Nolu Moxleについて',
  kr: 'Nolu Moxle에 대하여',
  de: 'Über Nolu Moxle',
  es: 'Sobre Nolu Moxle',
  fr: 'À propos de Nolu Moxle',
  pt: 'Sobre Nolu Moxle',
  th: 'เกี่ยวกับ Nolu Moxle',
}

/** The about title of a locale; English for any other value. */
export function getAboutWindowTitle(locale: unknown): string {
  return typeof locale === 'string' && Object.prototype.hasOwnProperty.call(ABOUT_TITLES, locale) ? ABOUT_TITLES[locale]! : ABOUT_TITLES.en!
}

/** True only for a stored "1"; false when storage cannot be read. */
export function isAboutStartupSkipped(storage: Pick<Storage, 'getItem'> | null = globalThis.localStorage ?? null): boolean {
  try {
    return storage?.getItem(ABOUT_STARTUP_SKIP_KEY) === '1'
  } catch {
    return false
  }
}

/** Stores "1" or removes the key (never "0"); storage errors are ignored. */
export function setAboutStartupSkipped(skip: boolean, storage: Pick<Storage, 'setItem' | 'removeItem'> | null = globalThis.localStorage ?? null): void {
  try {
    if (skip) storage?.setItem(ABOUT_STARTUP_SKIP_KEY, '1')
    else storage?.removeItem(ABOUT_STARTUP_SKIP_KEY)
  } catch {
    // The window then simply shows again at the next start.
  }
}
