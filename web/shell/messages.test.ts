import { describe, expect, it } from 'vitest'
import { createI18n } from 'vue-i18n'
import { bundledCodeMessages, getBundledCodeMessage, isRawMessageKey, messages } from './messages'

const LOCALES = ['zh', 'en', 'tw', 'jp', 'kr', 'de', 'es', 'fr', 'pt', 'th']
const LANG_TAGS: Record<string, string> = {
  zh: 'zh',
  en: 'en',
  tw: 'zh-TW',
  jp: 'jp',
  kr: 'kr',
  de: 'de',
  es: 'es',
  fr: 'fr',
  pt: 'pt-BR',
  th: 'th',
}

const english = messages.en!
const keys = Object.keys(english)

function placeholders(text: string): string[] {
  return [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]!).sort()
}

describe('built-in tables', () => {
  it('are the ten locales in table order', () => {
    expect(Object.keys(messages)).toEqual(LOCALES)
  })

  it('hold 290 keys: 252 plain, 7 server rows and 31 error codes', () => {
    expect(keys).toHaveLength(290)
    expect(keys.filter((k) => k.startsWith('server.'))).toHaveLength(7)
    expect(keys.filter((k) => /^code\.\d+$/.test(k))).toHaveLength(31)
    expect(keys.filter((k) => k.startsWith('select_role_'))).toHaveLength(55)
    expect(keys.filter((k) => k.startsWith('select_series_'))).toHaveLength(7)
  })

  it.each(LOCALES)('%s has every key in the same order, each a text with the same placeholders', (locale) => {
    const table = messages[locale]!
    expect(Object.keys(table)).toEqual(keys)
    for (const key of keys) {
      expect(typeof table[key], key).toBe('string')
      expect(placeholders(table[key]!), `${locale} ${key}`).toEqual(placeholders(english[key]!))
    }
    expect(table.id).toBe(locale)
    expect(table.lang).toBe(LANG_TAGS[locale])
  })

  // Controls a page shows together are told apart by these texts alone (a
  // screen reader reads nothing else): the panel's rail, the settings
  // switches, and the actions the three hotkey fields are named after.
  const SHOWN_TOGETHER = [
    ['nav_bags', 'nav_atlas', 'nav_synthesis', 'nav_rooms', 'nav_setting', 'nav_shrink', 'panel_close'],
    [
      'setting_auto_launch',
      'setting_show_taskbar_icon',
      'setting_window_penetrate',
      'setting_toggle_pet',
      'setting_game_mode',
      'setting_auto_game_mode_fullscreen',
      'setting_hover_auto_hide',
      'setting_always_show_chest',
    ],
    ['setting_toggle_pet', 'setting_game_mode', 'setting_screen_btn'],
    ['setting_shortcut_field', 'setting_shortcut_clear'],
  ]
  it.each(LOCALES)('%s names the controls shown together apart', (locale) => {
    const table = messages[locale]!
    for (const group of SHOWN_TOGETHER) {
      const texts = group.map((key) => table[key]!.trim())
      expect(texts.every((text) => text !== ''), group.join()).toBe(true)
      expect(new Set(texts).size, `${locale}: ${group.join()}`).toBe(group.length)
    }
  })

  it('keeps the placeholders the pages fill in', () => {
    expect(placeholders(english.rooms_member_count!)).toEqual(['current', 'max'])
    expect(placeholders(english.rooms_member_default!)).toEqual(['id'])
    for (const key of ['setting_version_latest', 'setting_version_new_confirm', 'update_new_version', 'update_current_version']) {
      expect(placeholders(english[key]!)).toEqual(['version'])
    }
    expect(placeholders(english.update_downloading_progress!)).toEqual(['percent'])
    expect(placeholders(english.setting_version_update_failed!)).toEqual(['message'])
    for (const key of ['setting_shortcut_field', 'setting_shortcut_clear', 'bag_favorite']) expect(placeholders(english[key]!)).toEqual(['name'])
    for (const key of ['bags_preset_add', 'synthesis_slot_empty']) expect(placeholders(english[key]!)).toEqual(['index'])
  })

  it('shares the rows that are the same in every language', () => {
    const shared = [
      'oss_notice_intro',
      'oss_notice_components',
      'setting_copyright_opensource_url',
      'server.serverHMT',
      'server.serverSEA',
      'setting_lang_en',
      'setting_lang_tw',
      'setting_lang_jp',
      'setting_lang_kr',
      'setting_lang_fr',
      'setting_lang_de',
      'setting_lang_es',
      'setting_lang_pt',
      'setting_lang_th',
      'common_qty_max',
      'native_tray_tooltip',
      'native_window_title',
      'code.80021',
      'code.80023',
      'about_content',
    ]
    for (const key of shared) {
      expect(new Set(LOCALES.map((l) => messages[l]![key])), key).toEqual(new Set([english[key]]))
    }
    expect(english.setting_copyright_opensource_url).toBe('app://oss-notice')
    expect(english.native_window_title).toBe('Nolu Moxle')
    expect(english.common_qty_max).toBe('99+')
    expect(english['code.80021']).toBe('')
  })

  it('marks the child-privacy rows absent everywhere but zh', () => {
    for (const locale of LOCALES) {
      const absent = locale !== 'zh'
      for (const key of ['setting_copyright_child_privacy', 'setting_copyright_child_privacy_url']) {
        expect(messages[locale]![key] === 'null', `${locale} ${key}`).toBe(absent)
      }
    }
  })

  it('keeps "F9" in the pet menu rows and the hotkey names in the hints the settings tab rewrites', () => {
    for (const locale of LOCALES) {
      const table = messages[locale]!
      expect(table.native_menu_hide_pet).toContain('F9')
      expect(table.native_menu_show_pet).toContain('F9')
      expect(table.setting_game_mode_tip).toContain('F7')
      expect(table.setting_screen_tips).toContain('F8')
    }
  })

  it('compiles every text the pages translate, in every locale', () => {
    // A text that fails here would throw while a page renders.
    const i18n = createI18n({ legacy: false, locale: 'en', messages, missingWarn: false, fallbackWarn: false, warnHtmlMessage: false })
    const params = { current: 1, max: 5, id: 7, version: '1.2.3', percent: 40, message: 'x' }
    for (const locale of LOCALES) {
      for (const key of keys) {
        if (isRawMessageKey(key)) continue
        expect(() => i18n.global.t(key, params, { locale }), `${locale} ${key}`).not.toThrow()
      }
    }
    expect(i18n.global.t('rooms_member_count', params, { locale: 'zh' })).toBe('房间（1/5）')
  })

  it('holds no markup: no text is meant to be rendered as HTML', () => {
    for (const locale of LOCALES) {
      for (const [key, text] of Object.entries(messages[locale]!)) expect(text, `${locale} ${key}`).not.toMatch(/<[a-z/!]/i)
    }
  })
})

describe('bundled error texts', () => {
  it('are the 31 code rows of each locale', () => {
    expect(Object.keys(bundledCodeMessages)).toEqual(LOCALES)
    for (const locale of LOCALES) expect(Object.keys(bundledCodeMessages[locale]!)).toHaveLength(31)
    expect(bundledCodeMessages.en!['code.70005']).toBe('No remaining clicks available.')
  })

  it.each([
    ['zh', 'code.70005', '剩余点击数不足'],
    ['en', 'code.1', 'Server is busy. Please try again later.'],
    ['en', 'code.80021', ''],
    ['en', 'code.99999', ''],
    ['en', 'setting_title', ''],
    ['xx', 'code.1', ''],
    ['en', 'constructor', ''],
    ['__proto__', 'code.1', ''],
  ])('%s %s gives %j', (locale, key, text) => {
    expect(getBundledCodeMessage(locale, key)).toBe(text)
  })

  it('does not follow later changes of the live tables', () => {
    // The translation instance merges into the table objects it was given.
    const table = messages.en!
    const before = table['code.70005']!
    const i18n = createI18n({ legacy: false, locale: 'en', messages })
    i18n.global.mergeLocaleMessage('en', { 'code.70005': 'changed' })
    try {
      expect(table['code.70005']).toBe('changed')
      expect(getBundledCodeMessage('en', 'code.70005')).toBe(before)
    } finally {
      i18n.global.mergeLocaleMessage('en', { 'code.70005': before })
    }
  })
})
