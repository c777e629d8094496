import { describe, expect, it } from 'vitest'
import { GLOBAL_LOCALE_OPTIONS } from '../../shell/locale'
import {
  INSTALLER_LOCALE_STORAGE_KEY,
  INSTALLER_TEXT_KEYS,
  INSTALLER_TRANSLATIONS,
  INSTALL_ERROR_CODES,
  INSTALL_ERROR_TEXTS,
  loadSavedInstallerLocale,
  resolveInstallerLocale,
  saveInstallerLocale,
} from './installerTranslations'

const LOCALES = ['zh', 'en', 'tw', 'jp', 'kr', 'fr', 'de', 'es', 'pt', 'th'] as const
// Fragments that some languages leave empty.
const MAY_BE_EMPTY = new Set(['agreementBefore', 'agreementBetween', 'agreementAfter', 'agreementNoticeAfter'])

function count(text: string, part: string): number {
  return text.split(part).length - 1
}

describe('completeness', () => {
  it.each(LOCALES)('%s holds all 49 texts and 23 error texts', (locale) => {
    const texts = INSTALLER_TRANSLATIONS[locale]
    expect(Object.keys(texts).sort()).toEqual([...INSTALLER_TEXT_KEYS].sort())
    expect(INSTALLER_TEXT_KEYS).toHaveLength(51)
    for (const key of INSTALLER_TEXT_KEYS) {
      if (!MAY_BE_EMPTY.has(key)) expect(texts[key].trim(), `${locale}.${key}`).not.toBe('')
    }
    const errors = INSTALL_ERROR_TEXTS[locale]
    expect(Object.keys(errors).sort()).toEqual([...INSTALL_ERROR_CODES].sort())
    expect(INSTALL_ERROR_CODES).toHaveLength(23)
    for (const code of INSTALL_ERROR_CODES) expect(errors[code].trim(), `${locale}.${code}`).not.toBe('')
  })

  it.each(LOCALES)('%s: one "{message}" in each frame, one X in the progress title', (locale) => {
    const texts = INSTALLER_TRANSLATIONS[locale]
    expect(count(texts.installationFailed, '{message}')).toBe(1)
    expect(count(texts.launchFailed, '{message}')).toBe(1)
    expect(count(texts.installing, 'X')).toBe(1)
    for (const key of INSTALLER_TEXT_KEYS) {
      if (key !== 'installationFailed' && key !== 'launchFailed') expect(texts[key]).not.toContain('{message}')
    }
  })

  it.each(LOCALES)('%s: the replace failure has two lines naming the product', (locale) => {
    const lines = INSTALL_ERROR_TEXTS[locale].INSTALL_FILE_REPLACE_FAILED.split('\n')
    expect(lines).toHaveLength(2)
    const joined = ['zh', 'tw', 'kr', 'th'].includes(locale)
    expect(lines[1]).toContain(joined ? 'NoluMoxle' : 'Nolu Moxle')
    if (locale !== 'jp') expect(lines[1]).toContain(INSTALLER_TRANSLATIONS[locale].retryInstallation.replace(/\.$/, '').slice(0, 5))
  })

  it('the long texts name the product with a blank in every locale', () => {
    for (const locale of LOCALES) {
      expect(INSTALLER_TRANSLATIONS[locale].existingDirectory).toContain('Nolu Moxle')
      expect(INSTALLER_TRANSLATIONS[locale].uninstallConfirm).toContain('Nolu Moxle')
    }
  })

  it('no launch error names an operating system', () => {
    for (const locale of LOCALES) expect(INSTALL_ERROR_TEXTS[locale].APP_LAUNCH_FAILED).not.toMatch(/windows/i)
  })
})

describe('agreement fragments', () => {
  const line = (locale: (typeof LOCALES)[number]) => {
    const t = INSTALLER_TRANSLATIONS[locale]
    return [t.agreementBefore, `[${t.terms}]`, t.agreementBetween, `[${t.privacy}]`, t.agreementAfter].join('')
  }
  const notice = (locale: (typeof LOCALES)[number]) => {
    const t = INSTALLER_TRANSLATIONS[locale]
    return [t.agreementNoticeBefore, `[${t.terms}]`, t.agreementNoticeBetween, `[${t.privacy}]`, t.agreementNoticeAfter].join('')
  }

  it('zh: nothing between the links on the page, "、" in the dialog', () => {
    expect(line('zh')).toBe('我已仔细阅读并同意 [《用户协议》][《隐私政策》]')
    expect(notice('zh')).toBe('安装前请您仔细阅读并同意 [《用户协议》]、[《隐私政策》]')
  })

  it('en: the quotation marks are part of the link labels', () => {
    expect(line('en')).toBe('I have read and agree to the ["Terms of Use"] and ["Privacy Policy"]')
    expect(notice('en')).toBe('Please carefully read and agree to the ["Terms of Use"] and ["Privacy Policy"] before installation.')
  })

  it('th: the quotation marks come from the fragments', () => {
    expect(line('th')).toBe('ฉันได้อ่านและยอมรับ "[ข้อตกลงผู้ใช้]" และ "[นโยบายความเป็นส่วนตัว]" แล้ว')
    expect(notice('th')).toBe('โปรดอ่าน "[ข้อตกลงผู้ใช้]" และ "[นโยบายความเป็นส่วนตัว]" ก่อนติดตั้ง')
  })

  it('de uses no quotation marks', () => {
    expect(line('de')).toBe('Ich habe die [Nutzungsbedingungen] und die [Datenschutzrichtlinie] gelesen und akzeptiere sie.')
  })

  it.each([
    ['zh', 'zh-Hans'],
    ['en', 'en'],
    ['tw', 'zh-Hant'],
    ['jp', 'ja'],
    ['kr', 'ko'],
    ['pt', 'pt-BR'],
    ['th', 'th'],
  ] as const)('%s links to the pages in %s', (locale, language) => {
    const t = INSTALLER_TRANSLATIONS[locale]
    expect(t.termsUrl).toMatch(new RegExp(`^https?://[^/]+/pro/agreement/common/language_${language}/terms_of_service$`))
    expect(t.privacyUrl).toMatch(new RegExp(`^https?://[^/]+/pro/agreement/common/language_${language}/privacy_policy$`))
  })
})

describe('installer locale', () => {
  function memory(initial: Record<string, string> = {}) {
    const values = new Map(Object.entries(initial))
    return {
      getItem: (key: string) => values.get(key) ?? null,
      setItem: (key: string, value: string) => void values.set(key, value),
      values,
    }
  }

  it.each([
    [{ [INSTALLER_LOCALE_STORAGE_KEY]: 'jp' }, 'de', 'jp'],
    [{ [INSTALLER_LOCALE_STORAGE_KEY]: 'zh' }, 'fr', 'fr'],
    [{ [INSTALLER_LOCALE_STORAGE_KEY]: 'xx' }, 'kr', 'kr'],
    [{ [INSTALLER_LOCALE_STORAGE_KEY]: '' }, 'zh', 'en'],
    [{}, 'th', 'th'],
    [{}, 'klingon', 'en'],
  ])('saved %j with the shell starting in %s gives %s', (stored, initial, expected) => {
    expect(resolveInstallerLocale(memory(stored), () => initial)).toBe(expected)
  })

  it('only global locales are saved values', () => {
    expect(loadSavedInstallerLocale(memory({ [INSTALLER_LOCALE_STORAGE_KEY]: 'zh' }))).toBeNull()
    const storage = memory()
    saveInstallerLocale('pt', storage)
    expect(storage.values.get(INSTALLER_LOCALE_STORAGE_KEY)).toBe('pt')
    const refusing = {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('full')
      },
    }
    expect(() => saveInstallerLocale('de', refusing)).not.toThrow()
    expect(resolveInstallerLocale(refusing, () => 'es')).toBe('es')
  })

  it('the language list is the nine global locales', () => {
    expect(GLOBAL_LOCALE_OPTIONS.map((o) => o.value)).toEqual(['en', 'tw', 'jp', 'kr', 'fr', 'de', 'es', 'pt', 'th'])
  })
})
