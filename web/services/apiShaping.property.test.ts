import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { outsideJson } from '../tests/support/outsideJson'
import {
  compareBagRarityOrder,
  groupBagListByRarity,
  isUniversalBagAsset,
  normalizeAtlasList,
  normalizeBagList,
  normalizeBagRarity,
  normalizeBagRoleId,
  normalizePresetEmotes,
  normalizePresetList,
  sortBagAppearancesByRarityAndCollect,
  toFlatBagGroup,
  toRecentBagGroup,
} from './apiShaping'

// The fields the replies carry, so that generated objects look like them.
const FIELDS = [
  'asset_id', 'asset_code', 'asset_name', 'asset_type', 'rarity', 'role_id', 'region_code', 'series_name', 'series_id',
  'star_level', 'is_collect', 'quantity', 'name', 'code', 'id', 'appearances', 'preset_id', 'character_asset_id',
  'accessory_asset_id', 'character_asset_name', 'accessory_asset_name', 'character_offset_x', 'accessory_my_offset_y',
  'emotes', 'x', 'y', 'Epic', 'rare',
]
const reply = outsideJson(FIELDS)
const RUNS = { numRuns: 400 }
// A reply's object whose key "toString" is data has no text: once found by these properties, now fixed examples.
const NO_TEXT = JSON.parse('{"toString": null}') as unknown

describe('the shaping of service replies, on any JSON', () => {
  it('reads atlas and preset replies of any shape without throwing', () => {
    fc.assert(
      fc.property(reply, (payload) => {
        for (const entry of normalizeAtlasList(payload)) {
          expect(typeof entry.asset_name).toBe('string')
          expect(Number.isFinite(entry.asset_id)).toBe(true)
        }
        for (const preset of normalizePresetList(payload)) expect(preset.character_asset_id).toBeGreaterThan(0)
        normalizePresetEmotes(payload)
      }),
      { ...RUNS, examples: [[[{ asset_name: NO_TEXT, asset_type: NO_TEXT, role_id: NO_TEXT, series_name: [NO_TEXT] }]]] },
    )
  })

  it('takes any list as the bag, refuses anything else as not a list, and sorts and groups what it took', () => {
    fc.assert(
      fc.property(reply, fc.array(reply, { maxLength: 6 }), (payload, list) => {
        if (!Array.isArray(payload)) expect(() => normalizeBagList(payload)).toThrow(new TypeError('bag list: the payload is not a list'))
        const bag = normalizeBagList(list)
        expect(bag).toHaveLength(list.length)
        const sorted = sortBagAppearancesByRarityAndCollect(bag)
        expect(new Set(sorted)).toEqual(new Set(bag))
        const grouped = groupBagListByRarity(bag).flatMap((group) => group.appearances)
        expect(grouped).toHaveLength(bag.length)
        expect(toFlatBagGroup(bag)[0]!.appearances).toHaveLength(bag.length)
        expect(toRecentBagGroup(bag)[0]!.appearances).toEqual(bag)
      }),
      { ...RUNS, examples: [[null, [{ rarity: [NO_TEXT], is_collect: NO_TEXT, role_id: NO_TEXT }]]] },
    )
  })

  it('reads any field value as a rarity, a role id and an order', () => {
    fc.assert(
      fc.property(reply, reply, (a, b) => {
        expect(typeof normalizeBagRarity(a)).toBe('string')
        expect(normalizeBagRoleId(a)).not.toBe('')
        expect(typeof isUniversalBagAsset(a)).toBe('boolean')
        expect(Math.sign(compareBagRarityOrder(a, b))).toBe(-Math.sign(compareBagRarityOrder(b, a)) || 0)
      }),
      { ...RUNS, examples: [[NO_TEXT, 'epic'], [[NO_TEXT], '']] },
    )
  })
})
