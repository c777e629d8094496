import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { selectRemoteWebTexts } from './dictionaryText'
import { createAppI18n } from './i18n'
import { isRawMessageKey, messages } from './messages'

const RUNS = { numRuns: 120 }
const TABLE_KEYS = Object.keys(messages.en ?? {})
const RENDERED_KEYS = TABLE_KEYS.filter((key) => !isRawMessageKey(key))
// Built-in rows that link to other rows: a remote row can change what they render. Every other
// built-in row renders as it is built (held by the table's own tests).
const LINKING_KEYS = RENDERED_KEYS.filter((key) => String((messages.en as Record<string, unknown>)[key]).includes('@'))

/**
 * Two remote groups over a few rows of the table: texts made of the pieces of the message syntax a
 * broken or hostile host may send, links to the group's own rows among them (so that rows link each
 * other, in a loop too), with new names and other keys beside them.
 */
const remoteGroups = fc.shuffledSubarray(RENDERED_KEYS, { minLength: 2, maxLength: 5 }).chain((rows) => {
  const piece = fc.oneof(
    fc.constantFrom('@:', '@.lower:', '@.upper:', "@:{'", "'}", '{', '}', '{name}', '{0}', '|', "'", '@', ':', '%', ' ', 'x'),
    fc.constantFrom(...rows).map((key) => `@:${key}`),
    fc.constantFrom(...rows).map((key) => `@.lower:${key}`),
    fc.string({ maxLength: 4 }),
  )
  const text = fc.oneof(fc.array(piece, { maxLength: 5 }).map((parts) => parts.join('')), fc.constant(null), fc.integer())
  const key = fc.oneof(fc.constantFrom(...rows), fc.constantFrom('select_role_1501', 'select_series_7'), fc.string({ maxLength: 6 }))
  const group = fc.dictionary(key, text, { maxKeys: 8 })
  return fc.tuple(group, group)
})

describe('remote dictionary texts', () => {
  it('never leave a row that throws when a page renders it, however many groups are merged', () => {
    fc.assert(
      fc.property(remoteGroups, ([first, second]) => {
        const i18n = createAppI18n('en')
        const changed = new Set(LINKING_KEYS)
        for (const group of [first, second]) {
          const current = i18n.global.getLocaleMessage('en') as Record<string, unknown>
          const { accepted } = selectRemoteWebTexts('en', current, group)
          for (const key of Object.keys(accepted)) changed.add(key)
          i18n.global.mergeLocaleMessage('en', accepted)
        }
        for (const key of changed) {
          if (isRawMessageKey(key)) continue
          expect(() => i18n.global.t(key, { name: 'n', count: 2, 0: 'z' }), key).not.toThrow()
        }
      }),
      RUNS,
    )
  })

  // A blank text keeps an error code's bundled message, and "null" or "undefined" read as no text:
  // those are not plain texts.
  const plainText = fc
    .stringMatching(/^[A-Za-z0-9 ,.!?]{1,24}$/)
    .filter((text) => text.trim() !== '' && !['null', 'undefined'].includes(text.trim().toLowerCase()))

  it('take a remote row that is a plain text as it is sent', () => {
    fc.assert(
      fc.property(fc.constantFrom(...RENDERED_KEYS), plainText, (key, text) => {
        const i18n = createAppI18n('en')
        const current = i18n.global.getLocaleMessage('en') as Record<string, unknown>
        const { accepted } = selectRemoteWebTexts('en', current, { [key]: text })
        i18n.global.mergeLocaleMessage('en', accepted)
        expect(i18n.global.t(key)).toBe(text.trim())
      }),
      RUNS,
    )
  })
})
