import { describe, expect, it, vi } from 'vitest'
import { buildCopyrightBlock, hasCopyrightContent, openCopyrightLink, resolveCopyrightText, type RawTableLookup } from './copyrightBlock'

const TABLES: Record<string, Record<string, unknown>> = {
  zh: { setting_copyright_email_address: 'help{\'@\'}zh.example', setting_copyright: '© 中文', setting_copyright_child_privacy: '儿童', setting_copyright_child_privacy_url: 'https://zh.example/child' },
  en: {
    setting_copyright: '  © Maker  ',
    setting_copyright_agreement: 'Terms',
    setting_copyright_agreement_url: 'https://example/terms',
    setting_copyright_privacy: 'Privacy',
    setting_copyright_privacy_url: 'UNDEFINED',
    setting_copyright_child_privacy: 'null',
    setting_copyright_child_privacy_url: 'null',
    setting_copyright_opensource: 'Notice',
    setting_copyright_opensource_url: 'app://oss-notice',
    setting_copyright_email: 'setting_copyright_email',
    braces: "{'{'}x{'}'}",
    number: 5,
  },
}
const lookup: RawTableLookup = (key, locale) => {
  const table = TABLES[locale] ?? {}
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined
}

describe('resolveCopyrightText', () => {
  it.each([
    ['trims the value', 'setting_copyright', '© Maker'],
    ['a missing marker in the table gives empty, with no fallback', 'setting_copyright_child_privacy', ''],
    ['"undefined" in any case is missing', 'setting_copyright_privacy_url', ''],
    ['a key the table lacks takes zh, with literal characters made plain', 'setting_copyright_email_address', 'help@zh.example'],
    ['a value equal to its key is empty', 'setting_copyright_email', ''],
    ['literal braces', 'braces', '{x}'],
    ['a value that is not text is missing', 'number', ''],
    ['missing in both tables', 'nothing_here', ''],
  ])('%s', (_name, key, expected) => {
    expect(resolveCopyrightText(key, 'en', lookup)).toBe(expected)
  })
})

describe('buildCopyrightBlock', () => {
  it('lists the links with both texts in order, then the about entry', () => {
    const block = buildCopyrightBlock('en', lookup, 'About Nolu Moxle')
    expect(block.links.map((l) => [l.label, l.href])).toEqual([
      ['Terms', 'https://example/terms'],
      ['Notice', 'app://oss-notice'],
      ['About Nolu Moxle', 'app://about'],
    ])
    expect(block.rights).toBe('© Maker')
    expect(block.emailAddress).toBe('help@zh.example')
    expect(hasCopyrightContent(block)).toBe(true)
    expect(hasCopyrightContent(buildCopyrightBlock('xx', () => undefined, ''))).toBe(false)
  })

  it.each([
    ['javascript:alert(1)'],
    ['http://example/terms'],
    ['file:///etc/passwd'],
    ['app://settings'],
    ['//example/terms'],
    ['not a link'],
  ])('leaves out a link to %s', (href) => {
    const table = { ...TABLES.en, setting_copyright_agreement_url: href }
    const block = buildCopyrightBlock('en', (key) => (table as Record<string, unknown>)[key], '')
    expect(block.links.map((l) => l.href)).toEqual(['app://oss-notice'])
  })
})

describe('openCopyrightLink', () => {
  it.each([
    ['app://oss-notice', 'oss'],
    ['app://oss-notice?from=settings', 'oss'],
    ['  app://about ', 'about'],
    ['app://about?x', 'about'],
    ['app://aboutx', null],
    ['https://example/terms', 'url'],
    ['mailto:help@example.test', 'url'],
    ['http://example/terms', null],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['   ', null],
  ])('%s opens %s', async (href, expected) => {
    const opened: string[] = []
    await openCopyrightLink(href, {
      openOssNotice: async () => void opened.push('oss'),
      openAbout: async () => void opened.push('about'),
      openUrl: async () => void opened.push('url'),
    })
    expect(opened).toEqual(expected ? [expected] : [])
  })

  it('a failure only reaches the console', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await openCopyrightLink('app://about', { openOssNotice: vi.fn(), openAbout: () => Promise.reject(new Error('gone')), openUrl: vi.fn() })
    expect(warn).toHaveBeenCalledWith('[about] open failed', expect.any(Error))
    warn.mockRestore()
  })
})
