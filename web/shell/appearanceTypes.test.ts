import { describe, expect, it } from 'vitest'
import { normalizeAppearanceType } from './appearanceTypes'

// The inputs the catalogue's picture addresses, the display names and the appearance lists have each been given.
describe('the kind of an appearance type', () => {
  it.each([
    ['character_skin', 'character_skin'],
    ['character_skin_atlas', 'character_skin'],
    ['accessory', 'accessory'],
    ['accessory_atlas', 'accessory'],
    ['emote', 'emote'],
    ['emote_atlas', 'emote'],
    [' emote_atlas ', 'emote'],
    ['\tcharacter_skin\n', 'character_skin'],
    ['Emote', null],
    ['CHARACTER_SKIN_ATLAS ', null],
    ['Accessory_Atlas', null],
    ['', null],
    ['   ', null],
    ['hat', null],
    ['character', null],
    ['emote_atlas_2', null],
    ['emote atlas', null],
    [undefined, null],
    [null, null],
    [3, null],
    [['emote'], null],
    [{ type: 'emote' }, null],
  ])('%j → %j', (type, kind) => {
    expect(normalizeAppearanceType(type)).toBe(kind)
  })
})
