import { describe, expect, it } from 'vitest'
import { createAppI18n } from './i18n'

describe('translation instance', () => {
  it('compiles texts added at run time, placeholders included', () => {
    const i18n = createAppI18n('en')
    // Remote dictionaries arrive as plain strings: they need the message compiler.
    i18n.global.mergeLocaleMessage('en', { rooms_member_count: 'Room ({current}/{max})' })
    expect(i18n.global.t('rooms_member_count', { current: 2, max: 5 })).toBe('Room (2/5)')
  })

  it('reads dotted keys as flat keys and shows a missing key as itself', () => {
    const i18n = createAppI18n('zh')
    expect(i18n.global.t('code.1')).toBe('网络繁忙，请稍后再试')
    expect(i18n.global.t('no_such_key')).toBe('no_such_key')
  })

  it('switches language through its global locale', () => {
    const i18n = createAppI18n('en')
    i18n.global.locale.value = 'zh'
    expect(i18n.global.t('native_menu_quit')).toBe('退出应用')
  })
})
