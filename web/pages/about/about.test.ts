import { describe, expect, it } from 'vitest'
import { ABOUT_ARTICLE_LOCALES, aboutCloseLabel, builtInAboutArticle } from './articles'
import { getAboutWindowTitle, isAboutStartupSkipped, setAboutStartupSkipped } from './aboutData'

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial))
  return {
    data,
    getItem: (key: string) => data.get(key) ?? null,
    setItem: (key: string, value: string) => void data.set(key, value),
    removeItem: (key: string) => void data.delete(key),
  }
}

const broken = {
  getItem: () => {
    throw new Error('denied')
  },
  setItem: () => {
    throw new Error('denied')
  },
  removeItem: () => {
    throw new Error('denied')
  },
}

describe('the about start-up flag', () => {
  it.each([
    ['1', true],
    ['true', false],
    ['0', false],
    [null, false],
  ])('stored %s reads %s', (stored, expected) => {
    expect(isAboutStartupSkipped(memoryStorage(stored === null ? {} : { about_startup_skip: stored }))).toBe(expected)
  })

  it('stores "1" or removes the key, never "0"; a broken storage is ignored', () => {
    const storage = memoryStorage({ about_startup_skip: '1' })
    setAboutStartupSkipped(false, storage)
    expect(storage.data.has('about_startup_skip')).toBe(false)
    setAboutStartupSkipped(true, storage)
    expect(storage.data.get('about_startup_skip')).toBe('1')
    expect(isAboutStartupSkipped(broken)).toBe(false)
    expect(() => setAboutStartupSkipped(true, broken)).not.toThrow()
  })
})

describe('the about titles and built-in articles', () => {
  it('falls back to English for a locale outside the ten', () => {
    expect(getAboutWindowTitle('xx')).toBe('About Nolu Moxle')
    expect(getAboutWindowTitle('th')).toBe('เกี่ยวกับ Nolu Moxle')
    expect(builtInAboutArticle('xx')).toBe(builtInAboutArticle('en'))
    expect(aboutCloseLabel('de')).toBe('Schließen')
    expect(aboutCloseLabel('xx')).toBe('Close')
  })

  const THOUSAND: Record<string, string> = { de: '1.000', pt: '1.000', fr: '1 000', es: '1000' }

  it.each(ABOUT_ARTICLE_LOCALES)('%s has every section with the same numbers', (locale) => {
    const article = builtInAboutArticle(locale)
    const text = JSON.stringify(article)
    expect(article.intro).toHaveLength(3)
    expect(article.features.items).toHaveLength(6)
    expect(article.chests.items).toHaveLength(5)
    expect(article.gifts.groups.map((g) => g.items.length)).toEqual([2, 1, 1])
    expect(article.rarity.items).toHaveLength(4)
    expect(article.starter.items).toHaveLength(3)
    expect(article.device.groups.map((g) => g.items.length)).toEqual([5, 5])
    for (const number of ['200', '100', '500', '20', '30', '2']) expect(text).toContain(number)
    expect(text).toContain(THOUSAND[locale] ?? '1,000')
    const decimal = ['de', 'fr', 'es', 'pt'].includes(locale) ? ',' : '.'
    for (const share of ['90', `9${decimal}5`, `0${decimal}49`, `0${decimal}01`]) expect(article.rarity.items.join(' ')).toContain(share)
    expect(text).toContain('Tarnwick')
    expect(text).toContain('Linux')
    expect(text).toContain('X11')
    expect(text).not.toContain('Windows')
    expect(article.closing.trim()).not.toBe('')
  })
})
