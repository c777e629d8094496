// Locale codes of the interface and how a window picks its first one.

import { isDomesticApp } from './buildConstants'
import { getCookie, setCookie, type CookieJar } from './cookie'

export const GLOBAL_LOCALE_OPTIONS = [
  { value: 'en', label: 'English' },
  { value: 'tw', label: '繁體中文' },
  { value: 'jp', label: '日本語' },
  { value: 'kr', label: '한국어' },
  { value: 'fr', label: 'Français' },
  { value: 'de', label: 'Deutsch' },
  { value: 'es', label: 'Español' },
  { value: 'pt', label: 'Português' },
  { value: 'th', label: 'ภาษาไทย' },
] as const

export type ForeignAppLocale = (typeof GLOBAL_LOCALE_OPTIONS)[number]['value']
/** A global locale or the domestic edition's zh. */
export type AppLocale = ForeignAppLocale | 'zh'

export const APP_LOCALE_STORAGE_KEY = 'nolumoxle-locale'
const LOCALE_COOKIE = 'lang'
const LOCALE_COOKIE_DAYS = 365

/** Language of the maker's login pages for each global locale. */
export const SDK_LANG_BY_LOCALE: Readonly<Record<ForeignAppLocale, string>> = {
  en: 'en',
  tw: 'zh-Hant',
  jp: 'ja',
  kr: 'ko',
  fr: 'fr',
  de: 'de',
  es: 'es',
  pt: 'pt-BR',
  th: 'th',
}

/** Login-page languages by lower-case alias. */
export const SDK_LANG_ALIASES: Readonly<Record<string, string>> = {
  zh: 'zh-Hans',
  'zh-hans': 'zh-Hans',
  tw: 'zh-Hant',
  'zh-hant': 'zh-Hant',
  'zh-tw': 'zh-Hant',
  en: 'en',
  jp: 'ja',
  ja: 'ja',
  kr: 'ko',
  ko: 'ko',
  de: 'de',
  es: 'es',
  fr: 'fr',
  th: 'th',
  pt: 'pt-BR',
  ptbr: 'pt-BR',
  'pt-br': 'pt-BR',
}

const FOREIGN_CODES: ReadonlySet<string> = new Set(GLOBAL_LOCALE_OPTIONS.map((o) => o.value))

export function isGlobalAppLocale(code: unknown): code is ForeignAppLocale {
  return typeof code === 'string' && FOREIGN_CODES.has(code)
}

const SAME_CODE_LANGUAGES: ReadonlySet<string> = new Set(['fr', 'de', 'es', 'pt', 'th'])

function localeOfTag(tag: string): ForeignAppLocale | null {
  if (tag.startsWith('zh-tw') || tag.startsWith('zh-hk') || tag.startsWith('zh-hant')) return 'tw'
  const language = tag.split(/[-_]/, 1)[0]!
  if (language === 'ja') return 'jp'
  if (language === 'ko') return 'kr'
  return SAME_CODE_LANGUAGES.has(language) ? (language as ForeignAppLocale) : null
}

/** The first tag naming a language we have decides; English and simplified Chinese are skipped. */
export function detectGlobalLocaleFromLanguageTags(tags: readonly unknown[]): ForeignAppLocale {
  for (const raw of tags) {
    if (typeof raw !== 'string') continue
    const tag = raw.trim().toLowerCase()
    if (!tag) continue
    const locale = localeOfTag(tag)
    if (locale) return locale
  }
  return 'en'
}

/** The browser's preferred languages followed by its current language. */
export function browserLanguageTags(
  nav: Pick<Navigator, 'languages' | 'language'> | null = globalThis.navigator ?? null,
): string[] {
  if (!nav) return []
  return [...(nav.languages ?? []), nav.language]
}

export interface LocaleSources {
  storage?: Pick<Storage, 'getItem' | 'setItem'> | null
  cookies?: CookieJar | null
  languageTags?: readonly unknown[]
}

function pageStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null
  } catch {
    return null
  }
}

function storedLocale(storage: Pick<Storage, 'getItem'> | null): string | null {
  try {
    return storage?.getItem(APP_LOCALE_STORAGE_KEY) ?? null
  } catch {
    return null
  }
}

function localeFromCookie(value: string | null): ForeignAppLocale | null {
  if (value === null) return null
  const code = value.trim().toLowerCase()
  if (code === 'zh-tw') return 'tw'
  if (code === 'pt-br') return 'pt'
  return isGlobalAppLocale(code) ? code : null
}

/** Stored choice, then the "lang" cookie, then the browser's languages. */
export function getInitialAppLocale(sources: LocaleSources = {}): ForeignAppLocale {
  const storage = sources.storage === undefined ? pageStorage() : sources.storage
  const stored = storedLocale(storage)
  if (isGlobalAppLocale(stored)) return stored
  const fromCookie = localeFromCookie(getCookie(LOCALE_COOKIE, sources.cookies))
  if (fromCookie) return fromCookie
  return detectGlobalLocaleFromLanguageTags(sources.languageTags ?? browserLanguageTags())
}

/** The domestic edition's one locale: its identifier takes no other. */
export const INLAND_APP_LOCALE = 'zh'

/** The locale a window starts with: zh in the domestic edition, whatever the desktop speaks. */
export function getEditionInitialLocale(inland: boolean = isDomesticApp, sources: LocaleSources = {}): AppLocale {
  return inland ? INLAND_APP_LOCALE : getInitialAppLocale(sources)
}

/** Whether a window of this edition may take the locale: a global one, or zh in the domestic edition. */
export function isEditionAppLocale(code: unknown, inland: boolean = isDomesticApp): boolean {
  return inland ? code === INLAND_APP_LOCALE : isGlobalAppLocale(code)
}

export function getSdkLangForLocale(locale: string): string {
  const trimmed = locale.trim()
  if (!trimmed) return 'en'
  const language = isGlobalAppLocale(trimmed) ? SDK_LANG_BY_LOCALE[trimmed] : trimmed
  const alias = SDK_LANG_ALIASES[language.toLowerCase()]
  if (alias) return alias
  return language === 'zh-Hans' || language === 'zh-Hant' || language === 'pt-BR' ? language : 'en'
}

/** The key of a locale in the remote dictionary index. */
export function getDictHostLangKeyForLocale(locale: string): string {
  return locale === 'pt' ? 'pt_br' : locale
}

function cookieFormOfLocale(locale: string): string {
  return locale === 'tw' ? 'zh-tw' : locale
}

export function persistAppLocale(locale: string, sources: Omit<LocaleSources, 'languageTags'> = {}): void {
  const storage = sources.storage === undefined ? pageStorage() : sources.storage
  try {
    storage?.setItem(APP_LOCALE_STORAGE_KEY, locale)
  } catch {
    // A full or refused storage keeps the cookie as the only record.
  }
  setCookie(LOCALE_COOKIE, cookieFormOfLocale(locale), LOCALE_COOKIE_DAYS, sources.cookies)
}

/** Sets and stores a global locale; any other value is ignored, and so is every one in the domestic edition. */
export function applyAppLocale(locale: unknown, setLocale: (locale: ForeignAppLocale) => void, inland: boolean = isDomesticApp): void {
  if (inland || !isGlobalAppLocale(locale)) return
  setLocale(locale)
  persistAppLocale(locale)
}
