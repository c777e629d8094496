// The translation instance of this window, created when the entry script
// loads. Composition mode; no explicit fallback locale, so a missing text falls
// back to the locale the window started with and then shows its key.

import { createI18n } from 'vue-i18n'
import { getInitialAppLocale } from './locale'
import { messages } from './messages'

export function createAppI18n(locale: string = getInitialAppLocale()) {
  return createI18n({ legacy: false, locale, messages })
}

export type AppI18n = ReturnType<typeof createAppI18n>

export const i18n: AppI18n = createAppI18n()
