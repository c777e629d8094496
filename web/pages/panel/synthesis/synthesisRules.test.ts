import { describe, expect, it } from 'vitest'
import {
  addCopy,
  compactSlots,
  emptySlots,
  isEligible,
  isWaitingForAtlas,
  keepSlotsValid,
  oneClickSelection,
  pickerItems,
  removeCopy,
  selectionKey,
  topRarities,
  type EligibilityContext,
} from './synthesisRules'
import { bagItem } from '../../../models/appearance/appearanceItems.fake'

const item = (asset_id: number, asset_type: string, rarity: string, quantity: number, is_collect = 0) =>
  bagItem(asset_id, `x_${asset_id}.png`, asset_type, { rarity, quantity, is_collect })

const atlas = [
  { asset_id: 1, asset_name: 'role_1501_1001.png', asset_type: 'character_skin_atlas', rarity: 'epic' },
  { asset_id: 2, asset_name: 'accessory_1000.png', asset_type: 'accessory_atlas', rarity: 'rare' },
  { asset_id: 3, asset_name: 'emote_idle.png', asset_type: 'emote_atlas', rarity: '' },
]
const upgrade: EligibilityContext = { mode: 0, atlasStatus: 'ready', top: topRarities(atlas) }

describe('eligibility', () => {
  it('finds the top rarity of each type and keeps it out of the upgrade only', () => {
    expect([...upgrade.top]).toEqual([
      ['character_skin', 'epic'],
      ['accessory', 'rare'],
    ])
    const epicSkin = item(10, 'character_skin', 'epic', 5)
    expect(isEligible(epicSkin, upgrade)).toBe(false)
    expect(isEligible(epicSkin, { ...upgrade, mode: 1 })).toBe(true)
    expect(isEligible(epicSkin, { ...upgrade, atlasStatus: 'failed' })).toBe(true)
    // The atlas has no emote rarity: every emote may go in.
    expect(isEligible(item(11, 'emote', 'epic', 5), upgrade)).toBe(true)
  })

  it.each([
    [true, 0, 'idle', false, true],
    [true, 0, 'failed', true, true],
    [true, 0, 'failed', false, false],
    [true, 1, 'idle', false, false],
    [false, 0, 'idle', false, false],
  ])('logged in %s, mode %s, atlas %s (loading %s) waits: %s', (loggedIn, mode, atlasStatus, atlasLoading, waits) => {
    expect(isWaitingForAtlas({ loggedIn, mode, atlasStatus: atlasStatus as 'idle', atlasLoading })).toBe(waits)
  })
})

describe('picker and slots', () => {
  const bag = [item(1, 'accessory', 'common', 1), item(2, 'accessory', 'common', 12), item(3, 'accessory', 'uncommon', 4, 1), item(4, 'emote', 'common', 3)]

  it('offers items with spare or placed copies of the category, favourites first', () => {
    expect(pickerItems(bag, emptySlots(10), upgrade, 'accessory', null).map((i) => i.asset_id)).toEqual([3, 2])
    expect(pickerItems(bag, emptySlots(10), upgrade, 'accessory', 'common').map((i) => i.asset_id)).toEqual([2])
  })

  it('lets one item with 12 copies fill all ten slots, then refuses', () => {
    let slots = emptySlots(10)
    for (let i = 0; i < 10; i += 1) {
      const result = addCopy(slots, bag[1]!, bag)
      if (!('slots' in result)) throw new Error('refused')
      slots = result.slots
    }
    expect(slots).toEqual(Array(10).fill(2))
    expect(addCopy(slots, bag[1]!, bag)).toEqual({ refused: 'full' })
  })

  it.each([
    ['another rarity', 3, { refused: 'mismatch' }],
    ['no copy left', 1, { refused: 'none-left' }],
  ])('refuses %s', (_label, index, expected) => {
    const start = [2, ...emptySlots(9)]
    expect(addCopy(start, bag.find((b) => b.asset_id === index)!, bag)).toEqual(expected)
  })

  it('removes the last copy of an item and moves the rest forward', () => {
    expect(removeCopy([5, 6, 7, 6, 8, null], 6)).toEqual([5, 6, 7, 8, null, null])
    expect(compactSlots([null, 1, null, 2], 4)).toEqual([1, 2, null, null])
  })

  it('keeps slots against a new bag: gone items leave, the surplus over spare copies leaves from the end', () => {
    const slots = [2, 2, 2, 9, 2, null]
    const after = [item(2, 'accessory', 'common', 3)]
    // Two spare copies remain of item 2; item 9 is gone.
    expect(keepSlotsValid(slots, after, upgrade)).toEqual([2, 2, null, null, null, null])
    expect(keepSlotsValid([2, 2], [item(2, 'accessory', 'common', 9)], upgrade)).toEqual([2, 2])
  })
})

describe('one-click selection', () => {
  it('tops up the anchor group, favourites first', () => {
    const bag = [item(1, 'accessory', 'common', 6), item(2, 'accessory', 'common', 4), item(3, 'accessory', 'common', 3, 1)]
    const start = [1, 1, 1, 1, 1, null, null, null, null, null]
    const result = oneClickSelection(start, bag, upgrade, null)
    expect(result).toEqual({ slots: [1, 1, 1, 1, 1, 3, 3, 2, 2, 2], failedSelection: null })
  })

  it('remembers a failed top-up, then picks a fresh group on the second press: skins before accessories, common first', () => {
    const bag = [
      item(1, 'accessory', 'common', 10),
      item(5, 'emote', 'common', 11),
      item(6, 'character_skin', 'rare', 11),
      item(7, 'character_skin', 'uncommon', 11),
      item(8, 'character_skin', 'common', 5),
    ]
    const start = [1, 1, 1, 1, 1, 1, null, null, null, null]
    const first = oneClickSelection(start, bag, upgrade, null)
    expect(first).toEqual({ notEnough: true, failedSelection: selectionKey(start) })
    const second = oneClickSelection(start, bag, upgrade, selectionKey(start))
    expect(second).toEqual({ slots: Array(10).fill(7), failedSelection: null })
  })

  it('reports not enough when no group has N spare copies, and never takes the last copy', () => {
    const bag = [item(1, 'accessory', 'common', 1), item(2, 'accessory', 'common', 5)]
    expect(oneClickSelection(emptySlots(5), bag, { ...upgrade, mode: 1 }, null)).toEqual({ notEnough: true, failedSelection: null })
    expect(oneClickSelection(emptySlots(4), bag, { ...upgrade, mode: 1 }, null)).toEqual({ slots: [2, 2, 2, 2], failedSelection: null })
  })
})
