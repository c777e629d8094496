// The ten built-in translation tables and the error texts frozen from them.
// Every table holds the same keys in the same order; keys with dots are flat
// keys, not paths. Remote dictionaries may change the live texts later, but
// never `bundledCodeMessages`.

import de from './locales/de'
import en from './locales/en'
import es from './locales/es'
import fr from './locales/fr'
import jp from './locales/jp'
import kr from './locales/kr'
import pt from './locales/pt'
import th from './locales/th'
import tw from './locales/tw'
import zh from './locales/zh'

export type MessageTable = Record<string, string>

/** The tables by locale code, in table order. */
export const messages: Record<string, MessageTable> = { zh, en, tw, jp, kr, de, es, fr, pt, th }

export const MESSAGE_LOCALES: readonly string[] = Object.keys(messages)

const CODE_KEY = /^code\.\d+$/

export function isCodeMessageKey(key: string): boolean {
  return CODE_KEY.test(key)
}

/**
 * Keys that pages read as raw table values, never through the translation
 * function: the legal rows (e-mail addresses, links) and the about article.
 * Their texts need not be valid message syntax.
 */
export function isRawMessageKey(key: string): boolean {
  return key === 'about_content' || key.startsWith('setting_copyright')
}

function codeRows(table: MessageTable): Readonly<Record<string, string>> {
  const rows: Record<string, string> = {}
  for (const [key, value] of Object.entries(table)) {
    if (isCodeMessageKey(key) && typeof value === 'string') rows[key] = value
  }
  return Object.freeze(rows)
}

/** The built-in error texts of each locale, taken before any remote merge. */
export const bundledCodeMessages: Readonly<Record<string, Readonly<Record<string, string>>>> = Object.freeze(
  Object.fromEntries(Object.entries(messages).map(([locale, table]) => [locale, codeRows(table)])),
)

/** The built-in text of an error key; "" for an unknown locale or key. */
export function getBundledCodeMessage(locale: string, key: string): string {
  if (!hasOwn(bundledCodeMessages, locale)) return ''
  const rows = bundledCodeMessages[locale]!
  if (!hasOwn(rows, key)) return ''
  const value = rows[key]
  return typeof value === 'string' ? value : ''
}

export function hasOwn(object: object, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(object, key)
}
