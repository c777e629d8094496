import { describe, expect, it } from 'vitest'
import { bagGroups, emoteSlots, isFilledSlot, presetSlots, swapEmoteSlots } from './bagRules'
import { bagItem } from '../../../models/appearance/appearanceItems.fake'

const item = (asset_id: number, asset_type: string, rarity: string, is_collect = 0) => bagItem(asset_id, `x_${asset_id}.png`, asset_type, { rarity, is_collect })

describe('bag list', () => {
  const bag = [item(1, 'emote', 'common'), item(2, 'accessory', 'rare'), item(3, 'emote', 'epic'), item(4, 'emote', 'rare', 1)]
  const none = { series: null, role: null, rarity: null }

  it('keeps the bag order on the recent tab and sorts favourites then rarity elsewhere', () => {
    expect(bagGroups(bag, 0, none)[0]!.appearances.map((i) => i.asset_id)).toEqual([1, 2, 3, 4])
    expect(bagGroups(bag, 3, none)).toEqual([{ rarity: '__flat__', appearances: [bag[3], bag[2], bag[0]] }])
    expect(bagGroups(bag, 3, { ...none, rarity: 'common' })[0]!.appearances).toEqual([bag[0]])
  })
})

describe('emote slots', () => {
  const picture = (id: number) => ({ name: `emote_${id}`, imageUrl: id === 99 ? '' : `u/${id}` })

  it('fills five slots from the ids, an id without picture counts as empty', () => {
    const slots = emoteSlots([7, Number.NaN, 99, -1], picture)
    expect(slots.map((s) => [s.index, s.id, isFilledSlot(s)])).toEqual([
      [1, 7, true],
      [2, null, false],
      [3, 99, false],
      [4, null, false],
      [5, null, false],
    ])
  })

  it.each([
    ['slot 5 onto 2', 5, 2, [1, 5, 3, 4, 2]],
    ['slot 1 onto 3', 1, 3, [3, 2, 1, 4, 5]],
    ['onto itself', 2, 2, null],
    ['outside the list', 2, 6, null],
    ['from slot 0', 0, 2, null],
  ])('swaps %s', (_label, from, to, expected) => {
    expect(swapEmoteSlots([1, 2, 3, 4, 5], from, to)).toEqual(expected)
  })
})

describe('preset strip', () => {
  const presets = (n: number) => Array.from({ length: n }, (_, i) => ({ preset_id: i + 1 }))
  const shape = (n: number, loggedIn = true) => presetSlots(presets(n), loggedIn).map((s) => s.kind)

  it.each([
    [0, 0, 5],
    [4, 4, 1],
    [5, 5, 1],
    [9, 9, 1],
    [10, 10, 0],
    [11, 10, 0],
  ])('%s presets give %s preset slots and %s add slots', (n, shown, adds) => {
    const kinds = shape(n)
    expect([kinds.filter((k) => k === 'preset').length, kinds.filter((k) => k === 'add').length]).toEqual([shown, adds])
    expect(kinds.indexOf('add') === -1 || kinds.slice(kinds.indexOf('add')).every((k) => k === 'add')).toBe(true)
  })

  it('shows five add slots when logged out', () => {
    expect(shape(3, false)).toEqual(['add', 'add', 'add', 'add', 'add'])
  })
})
