// How a remote dictionary text becomes a table text: placeholder words of the
// service's editor are reduced to their key names, "null" and "undefined"
// mean no text, and (for every row the pages translate) the result must be a
// valid message that links to no other message, so that a bad or hostile
// remote row can never throw while a page renders. Links are refused as a
// whole: two remote texts that each link the other pass any probe of their
// own and loop once merged.

import { createI18n } from 'vue-i18n'
import { getBundledCodeMessage, hasOwn, isCodeMessageKey, isRawMessageKey } from './messages'

const INPUT_TOKEN = /\{Cus:Ipt,([^}]*)\}/g
const PC_VALUE = /PC=([^\s}]*)/
/** Remote keys a table may lack: names of new characters and series. */
const NAME_KEY = /^select_(?:series|role)_[\s\S]/

/** Sanitises a trimmed remote text: "null"/"undefined" become "", input tokens their "PC=" value or nothing. */
export function sanitizeDictionaryText(text: string): string {
  const lowered = text.trim().toLowerCase()
  if (lowered === 'null' || lowered === 'undefined') return ''
  return text.replace(INPUT_TOKEN, (_token, inner: string) => PC_VALUE.exec(inner)?.[1] ?? '')
}

export type MessageProbe = 'valid' | 'invalid' | 'linked'

const PROBE_LOCALE = 'probe'
let probe: ReturnType<typeof createProbe> | null = null
/** Message lookups of the running probe: the probed key itself, then any link. */
let lookups = 0

function createProbe() {
  return createI18n({
    legacy: false,
    locale: PROBE_LOCALE,
    messages: { [PROBE_LOCALE]: {} },
    missingWarn: false,
    fallbackWarn: false,
    warnHtmlMessage: false,
    // Every link resolves its target through here: the first lookup is the
    // probed key, any later one a link (which then finds nothing).
    messageResolver: (table, path) => {
      lookups += 1
      return lookups === 1 ? ((table as Record<string, unknown>)[path] as string | null) ?? null : null
    },
  })
}

/** Whether `text` renders as the message of `key`, and whether it links another message. */
export function probeMessage(key: string, text: string): MessageProbe {
  probe ??= createProbe()
  lookups = 0
  try {
    probe.global.setLocaleMessage(PROBE_LOCALE, { [key]: text })
    probe.global.t(key, {})
    return lookups > 1 ? 'linked' : 'valid'
  } catch {
    return lookups > 1 ? 'linked' : 'invalid'
  } finally {
    probe.global.setLocaleMessage(PROBE_LOCALE, {})
  }
}

/** Whether `text` renders as a message of its own. */
export function compilesAsMessage(key: string, text: string): boolean {
  return probeMessage(key, text) === 'valid'
}

export interface RemoteTextRefusal {
  key: string
  reason: 'invalid' | 'linked'
}

export interface RemoteTextSelection {
  /** The texts to merge, in the group's order. */
  accepted: Record<string, string>
  refused: RemoteTextRefusal[]
}

/**
 * The texts of a remote "web" group that may be merged into a locale whose
 * current texts are `current` (pure: the result depends on its arguments and
 * the built-in error texts only). Keys the table lacks are dropped, except
 * character and series names; null empties a text; an empty error text keeps
 * the built-in one; every other text is sanitised and must render without
 * linking another message, except the rows pages read raw.
 */
export function selectRemoteWebTexts(locale: string, current: Readonly<Record<string, unknown>>, group: Readonly<Record<string, unknown>>): RemoteTextSelection {
  const accepted: Record<string, string> = {}
  const refused: RemoteTextRefusal[] = []
  for (const [key, value] of Object.entries(group)) {
    if (!hasOwn(current, key) && !NAME_KEY.test(key)) continue
    let text: string
    if (value === null) {
      text = ''
    } else if (typeof value !== 'string') {
      continue
    } else {
      const trimmed = value.trim()
      if (isCodeMessageKey(key) && trimmed === '') {
        const bundled = getBundledCodeMessage(locale, key)
        text = bundled.trim() ? bundled : ''
      } else {
        text = sanitizeDictionaryText(trimmed)
      }
    }
    if (!isRawMessageKey(key)) {
      const probed = probeMessage(key, text)
      if (probed !== 'valid') {
        refused.push({ key, reason: probed })
        continue
      }
    }
    accepted[key] = text
  }
  return { accepted, refused }
}
