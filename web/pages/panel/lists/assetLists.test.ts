import { describe, expect, it } from 'vitest'
import type { AppearanceItem } from '../../../models/appearance/appearanceItems'
import { readBagEntries, applyFilters, buildAtlasGroups, isItemClickable, isItemSelected, optionLabel, ownedCountLabel, quantityBadge, refusesEmoteClick, type WornLook } from './assetLists'
import { bagItem } from '../../../models/appearance/appearanceItems.fake'

const item = (asset_id: number, asset_name: string, asset_type: string, rarity = 'common', extra: Partial<AppearanceItem> = {}) =>
  bagItem(asset_id, asset_name, asset_type, { rarity, ...extra })

// The flat list the pet page streams.
const atlas = [
  { asset_id: 11, asset_name: 'accessory_1000.png', asset_type: 'accessory_atlas', rarity: 'common' },
  { asset_id: 12, asset_name: 'accessory_1004.png', asset_type: 'accessory_atlas', rarity: 'common' },
  { asset_id: 21, asset_name: 'role_1502_1002.png', asset_type: 'character_skin_atlas', rarity: 'epic' },
  { asset_id: 31, asset_name: 'emote_1501_wave.png', asset_type: 'emote_atlas', rarity: 'rare' },
  { asset_id: 32, asset_name: 'emote_idle.png', asset_type: 'emote_atlas', rarity: 'rare' },
]
const bag = [item(12, 'accessory_1004.png', 'accessory', 'common', { quantity: 3, is_collect: 1 }), item(32, 'emote_idle.png', 'emote', 'rare')]

describe('atlas list', () => {
  it('merges the bag in, puts owned and favourites first and groups by rarity on the all tab', () => {
    const groups = buildAtlasGroups(atlas, bag, 0, { series: null, role: null, rarity: null })
    expect(groups.map((g) => [g.rarity, g.appearances.map((a) => [a.asset_id, a.owned])])).toEqual([
      ['epic', [[21, false]]],
      ['rare', [[32, true], [31, false]]],
      ['common', [[12, true], [11, false]]],
    ])
    expect(groups[2]!.appearances[0]!.quantity).toBe(3)
    expect(groups[2]!.appearances[1]!.quantity).toBe(0)
  })

  it('keeps one flat group of the tab type, filtered', () => {
    const emotes = buildAtlasGroups(atlas, bag, 3, { series: null, role: '1501', rarity: null })
    expect(emotes).toEqual([{ rarity: '__flat__', appearances: [expect.objectContaining({ asset_id: 31 })] }])
    expect(buildAtlasGroups(atlas, bag, 1, { series: '1002', role: null, rarity: 'epic' })[0]!.appearances.map((a) => a.asset_id)).toEqual([21])
    expect(buildAtlasGroups(atlas, bag, 1, { series: '1001', role: null, rarity: null })[0]!.appearances).toEqual([])
  })

  it('takes universal items with a role filter only when asked', () => {
    const items = [item(1, 'emote_1501_wave.png', 'emote'), item(2, 'emote_idle.png', 'emote', 'common', { role_id: '0' })]
    expect(applyFilters(items, { series: null, role: '1501', rarity: null }).map((i) => i.asset_id)).toEqual([1])
    expect(applyFilters(items, { series: null, role: '1501', rarity: null, includeUniversal: true }).map((i) => i.asset_id)).toEqual([1, 2])
  })

  it('counts owned entries behind a group label', () => {
    const entries = Array.from({ length: 12 }, (_, i) => ({ owned: i < 5 }))
    expect(ownedCountLabel(entries, (e) => !e.owned)).toBe('（5/12）')
    expect(ownedCountLabel(entries, undefined)).toBe('（12/12）')
  })

  it('labels options by their translation, else by the value', () => {
    const table: Record<string, string> = { select_role_1501: ' Knight ', select_role_1502: '  ' }
    const lookup = (key: string) => table[key] ?? null
    expect([optionLabel('1501', 'select_role_1501', lookup), optionLabel('1502', 'select_role_1502', lookup), optionLabel('1999', 'select_role_1999', lookup)]).toEqual(['Knight', '1502', '1999'])
  })
})

describe('selected and clickable tiles', () => {
  const look: WornLook = { characterId: 1501001, accessoryId: 0, selectedRoleId: 'role_1502_1001', selectedPartId: 'accessory_1000', selectedEmoteAssetIds: [1, 2, 3, 4, 5] }

  it.each([
    ['the worn skin by id, whatever its name', item(1501001, 'role_x.png', 'character_skin'), true],
    ['a skin by its key', item(9, 'role_1502_1001.png', 'character_skin'), true],
    ['another skin', item(9, 'role_1503_1001.png', 'character_skin'), false],
    ['an accessory by key without .png', item(7, 'accessory_1000.png', 'accessory_atlas'), true],
    ['a worn emote', item(3, 'emote_a.png', 'emote'), true],
    ['an unworn emote', item(6, 'emote_b.png', 'emote'), false],
    ['an unknown type', item(1501001, 'role_1502_1001.png', 'sticker'), false],
  ])('%s', (_label, entry, selected) => {
    expect(isItemSelected(entry, look)).toBe(selected)
  })

  it('an accessory without a name is never selected by name', () => {
    expect(isItemSelected(item(7, '', 'accessory'), { ...look, selectedPartId: '' })).toBe(false)
  })

  it('takes clicks of skins and accessories, emotes while a slot is free or worn, never unowned entries', () => {
    const five = [1, 2, 3, 4, 5]
    expect(isItemClickable(item(9, 'a', 'character_skin'), five)).toBe(true)
    expect(isItemClickable(item(3, 'a', 'emote'), five)).toBe(true)
    expect(isItemClickable(item(6, 'a', 'emote'), five)).toBe(false)
    expect(isItemClickable(item(6, 'a', 'emote'), [1, 2])).toBe(true)
    expect(isItemClickable(item(9, 'a', 'accessory', 'common', { owned: false }), [])).toBe(false)
    expect(refusesEmoteClick(item(6, 'a', 'emote'), false, false)).toBe(true)
    expect(refusesEmoteClick(item(6, 'a', 'emote', 'common', { owned: false }), false, false)).toBe(false)
  })

  it.each([
    [1, false, ''],
    [2, false, '2'],
    [99, false, '99'],
    [100, false, '99+'],
    [5, true, ''],
  ])('quantity %s (unowned %s) shows "%s"', (quantity, unowned, badge) => {
    expect(quantityBadge({ quantity }, unowned, '99+')).toBe(badge)
  })
})

describe('reading the bag of a state', () => {
  it('keeps entries with a positive whole id, the first of each, with text names and numbers', () => {
    const read = readBagEntries([
      { asset_id: 5, asset_name: 'a.png', asset_type: 'emote', quantity: '3', rarity: ' Rare ', is_collect: 1 },
      { asset_id: 5, asset_name: 'again.png' },
      { asset_id: '6' },
      { asset_id: 0 },
      { asset_id: 7.5 },
      { asset_id: 8, asset_name: 42, quantity: 'lots', is_collect: 'yes' },
    ])
    expect(read.map((e) => [e.asset_id, e.asset_name, e.quantity, e.rarity, e.is_collect])).toEqual([
      [5, 'a.png', 3, 'rare', 1],
      [8, '', 0, '', 0],
    ])
  })
})
