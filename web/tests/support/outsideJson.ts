// Arbitrary values as outside JSON arrives (a service reply, a room push, a
// stored record): what JSON.parse gives for any JSON text, with keys that
// plain objects already know ("toString", "__proto__", …) among the others.
import fc from 'fast-check'

const PROTOTYPE_KEYS = ['__proto__', 'constructor', 'prototype', 'toString', 'valueOf', 'hasOwnProperty', 'toJSON']

/** Object keys: prototype names, the given field names of the format, and any text. */
export function outsideKeys(fields: readonly string[] = []): fc.Arbitrary<string> {
  return fc.oneof(fc.constantFrom(...PROTOTYPE_KEYS), ...(fields.length ? [fc.constantFrom(...fields)] : []), fc.string({ maxLength: 8 }))
}

/** Any JSON value, shaped by JSON.parse, objects keyed by `outsideKeys(fields)`. */
export function outsideJson(fields: readonly string[] = [], maxDepth = 4): fc.Arbitrary<unknown> {
  const { value } = fc.letrec<{ value: unknown }>((tie) => ({
    value: fc.oneof(
      { maxDepth, depthIdentifier: 'outside-json' },
      fc.constant(null),
      fc.boolean(),
      fc.integer({ min: -5, max: 2000 }),
      fc.double({ noNaN: true, noDefaultInfinity: true }),
      fc.constantFrom('', ' ', '0', '1', '-1', '1e3', 'epic', ' Rare ', 'role_1501_1001', 'role_1501_1001.png', '3|4|x'),
      fc.string({ maxLength: 12 }),
      fc.array(tie('value'), { maxLength: 5 }),
      fc.dictionary(outsideKeys(fields), tie('value'), { maxKeys: 6 }),
    ),
  }))
  return value.map((generated) => JSON.parse(JSON.stringify(generated) ?? 'null') as unknown)
}
