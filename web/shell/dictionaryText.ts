// How a remote dictionary text becomes a table text: placeholder words of the
// service's editor are reduced to their key names, "null" and "undefined"
// mean no text, and (for every row the pages translate) the result must be a
// valid message, so that a bad remote row can never throw while a page renders.

import { createI18n } from 'vue-i18n'

const INPUT_TOKEN = /\{Cus:Ipt,([^}]*)\}/g
const PC_VALUE = /PC=([^\s}]*)/

/** Sanitises a trimmed remote text: "null"/"undefined" become "", input tokens their "PC=" value or nothing. */
export function sanitizeDictionaryText(text: string): string {
  const lowered = text.trim().toLowerCase()
  if (lowered === 'null' || lowered === 'undefined') return ''
  return text.replace(INPUT_TOKEN, (_token, inner: string) => PC_VALUE.exec(inner)?.[1] ?? '')
}

const PROBE_LOCALE = 'probe'
let probe: ReturnType<typeof createProbe> | null = null

function createProbe() {
  return createI18n({
    legacy: false,
    locale: PROBE_LOCALE,
    messages: { [PROBE_LOCALE]: {} },
    missingWarn: false,
    fallbackWarn: false,
    warnHtmlMessage: false,
  })
}

/**
 * Whether `text` compiles and renders as the message of `key`. Rendering under
 * its own key also catches a text that links to itself.
 */
export function compilesAsMessage(key: string, text: string): boolean {
  probe ??= createProbe()
  try {
    probe.global.setLocaleMessage(PROBE_LOCALE, { [key]: text })
    probe.global.t(key, {})
    return true
  } catch {
    return false
  } finally {
    probe.global.setLocaleMessage(PROBE_LOCALE, {})
  }
}
