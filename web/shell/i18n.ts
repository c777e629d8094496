// The translation instance of this window, created when the entry script
// loads. Composition mode; no explicit fallback locale, so a missing text falls
// back to the locale the window started with and then shows its key.

import { createI18n } from 'vue-i18n'
import { getEditionInitialLocale } from './locale'
import { hasOwn, messages, type MessageTable } from './messages'

function copyOfTables(): Record<string, MessageTable> {
  // Remote merges write into the tables an instance holds; each instance gets its own.
  return Object.fromEntries(Object.entries(messages).map(([locale, table]) => [locale, { ...table }]))
}

export function createAppI18n(locale: string = getEditionInitialLocale()) {
  return createI18n({ legacy: false, locale, messages: copyOfTables() })
}

export type AppI18n = ReturnType<typeof createAppI18n>

export const i18n: AppI18n = createAppI18n()

/**
 * A table value as stored, for the rows pages show without the translation
 * function (legal rows, the about article); "" when the locale lacks the key.
 */
export function getRawMessage(key: string, locale: string = i18n.global.locale.value, instance: AppI18n = i18n): string {
  const table = instance.global.getLocaleMessage(locale) as Record<string, unknown>
  if (!hasOwn(table, key)) return ''
  const value = table[key]
  return typeof value === 'string' ? value : ''
}
