import { describe, expect, it } from 'vitest'
import {
  APP_LOCALE_STORAGE_KEY,
  applyAppLocale,
  browserLanguageTags,
  detectGlobalLocaleFromLanguageTags,
  getDictHostLangKeyForLocale,
  getEditionInitialLocale,
  getInitialAppLocale,
  getSdkLangForLocale,
  isEditionAppLocale,
  isGlobalAppLocale,
  persistAppLocale,
} from './locale'

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial))
  return {
    getItem: (key: string) => data.get(key) ?? null,
    setItem: (key: string, value: string) => void data.set(key, value),
    data,
  }
}

const brokenStorage = {
  getItem: () => {
    throw new DOMException('denied', 'SecurityError')
  },
  setItem: () => {
    throw new DOMException('full', 'QuotaExceededError')
  },
}

describe('detectGlobalLocaleFromLanguageTags', () => {
  it.each<[unknown[], string]>([
    [['en-US', 'ja-JP'], 'jp'],
    [['zh-CN'], 'en'],
    [['zh-HK'], 'tw'],
    [['zh-Hant-TW'], 'tw'],
    [[' ZH-TW '], 'tw'],
    [[], 'en'],
    [['', '  ', 'ko-KR'], 'kr'],
    [['pt-BR', 'fr'], 'pt'],
    [['it-IT', 'de-AT'], 'de'],
    [['th'], 'th'],
    [['es-419'], 'es'],
    [['japanese'], 'en'],
    [[42, 'fr-CA'], 'fr'],
  ])('%j gives %s', (tags, locale) => {
    expect(detectGlobalLocaleFromLanguageTags(tags)).toBe(locale)
  })

  it('reads the browser languages followed by its language', () => {
    expect(browserLanguageTags({ languages: ['en-US', 'ja'], language: 'ko' })).toEqual(['en-US', 'ja', 'ko'])
    expect(browserLanguageTags(null)).toEqual([])
  })
})

describe('getInitialAppLocale', () => {
  it.each<[string, Record<string, string>, string, string[], string]>([
    ['a stored global locale wins', { [APP_LOCALE_STORAGE_KEY]: 'kr' }, 'fendral_lang=pt-br', ['ja'], 'kr'],
    ['a stored zh is ignored in the global edition', { [APP_LOCALE_STORAGE_KEY]: 'zh' }, '', ['fr'], 'fr'],
    ['the cookie pt-br gives pt', {}, 'fendral_lang=pt-br', ['ja'], 'pt'],
    ['the cookie zh-tw gives tw', {}, 'x=1; fendral_lang= ZH-TW ', [], 'tw'],
    ['an unknown cookie is ignored', {}, 'fendral_lang=zh', ['ko'], 'kr'],
    ['without anything the browser decides', {}, '', ['en-GB'], 'en'],
  ])('%s', (_name, stored, cookie, tags, locale) => {
    expect(getInitialAppLocale({ storage: memoryStorage(stored), cookies: { cookie }, languageTags: tags })).toBe(locale)
  })

  it('falls back to the cookie and the browser when storage throws', () => {
    expect(getInitialAppLocale({ storage: brokenStorage, cookies: { cookie: 'fendral_lang=th' }, languageTags: [] })).toBe('th')
  })
})

describe('the edition decides', () => {
  const english = { storage: memoryStorage({ [APP_LOCALE_STORAGE_KEY]: 'en' }), cookies: { cookie: 'fendral_lang=en' }, languageTags: ['en-US'] }

  it('a domestic window starts in zh whatever was stored and the desktop speaks; a global one as before', () => {
    expect(getEditionInitialLocale(true, english)).toBe('zh')
    expect(getEditionInitialLocale(false, english)).toBe('en')
  })

  it.each<[unknown, boolean, boolean]>([
    ['zh', true, true],
    ['en', true, false],
    ['zh', false, false],
    ['kr', false, true],
    [undefined, true, false],
  ])('%s belongs to the domestic edition (%s): %s', (code, inland, expected) => {
    expect(isEditionAppLocale(code, inland)).toBe(expected)
  })

  it('applyAppLocale changes nothing in the domestic edition', () => {
    const set: string[] = []
    applyAppLocale('kr', (l) => set.push(l), true)
    expect(set).toEqual([])
    expect(localStorage.getItem(APP_LOCALE_STORAGE_KEY)).not.toBe('kr')
  })
})

describe('getSdkLangForLocale', () => {
  it.each([
    ['tw', 'zh-Hant'],
    ['pt', 'pt-BR'],
    ['zh', 'zh-Hans'],
    ['jp', 'ja'],
    ['kr', 'ko'],
    ['en', 'en'],
    ['  de  ', 'de'],
    ['ZH-HANS', 'zh-Hans'],
    ['zh-TW', 'zh-Hant'],
    ['ptbr', 'pt-BR'],
    ['ja', 'ja'],
    ['xx', 'en'],
    ['', 'en'],
    ['   ', 'en'],
  ])('%j gives %s', (locale, lang) => {
    expect(getSdkLangForLocale(locale)).toBe(lang)
  })
})

describe('small helpers', () => {
  it.each([
    ['pt', 'pt_br'],
    ['tw', 'tw'],
    ['zh', 'zh'],
    ['en', 'en'],
  ])('dictionary key of %s is %s', (locale, key) => {
    expect(getDictHostLangKeyForLocale(locale)).toBe(key)
  })

  it('knows exactly the nine global locales', () => {
    expect(['en', 'tw', 'jp', 'kr', 'fr', 'de', 'es', 'pt', 'th'].every(isGlobalAppLocale)).toBe(true)
    expect(['zh', 'EN', '', 'ja', null].some(isGlobalAppLocale)).toBe(false)
  })
})

describe('persisting', () => {
  it('stores the code and writes the cookie form of tw', () => {
    const storage = memoryStorage()
    const cookies = { cookie: '' }
    persistAppLocale('tw', { storage, cookies })
    expect(storage.data.get(APP_LOCALE_STORAGE_KEY)).toBe('tw')
    expect(cookies.cookie).toMatch(/^fendral_lang=zh-tw; expires=.+; path=\/; SameSite=None; Secure$/)
  })

  it('still writes the cookie when storage refuses', () => {
    const cookies = { cookie: '' }
    persistAppLocale('jp', { storage: brokenStorage, cookies })
    expect(cookies.cookie.startsWith('fendral_lang=jp;')).toBe(true)
  })

  it('applyAppLocale sets and stores global locales only', () => {
    const set: string[] = []
    applyAppLocale('zh', (l) => set.push(l))
    applyAppLocale(undefined, (l) => set.push(l))
    applyAppLocale('kr', (l) => set.push(l))
    expect(set).toEqual(['kr'])
    expect(localStorage.getItem(APP_LOCALE_STORAGE_KEY)).toBe('kr')
  })
})
