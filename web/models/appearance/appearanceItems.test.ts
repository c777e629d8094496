import { describe, expect, it } from 'vitest'
import {
  canEquipEmote,
  clearNewAssets,
  defaultGuestEmoteItems,
  emoteRoleIdFor,
  guestAssetList,
  markAssetsNew,
  matchesSavedPreset,
  mergeAtlasWithBag,
  needsRoleSwitchConfirm,
  normalizeAppearanceList,
  normalizeAppearanceType,
  readNewAssetIds,
  rememberRoleSwitchConfirmSkip,
  resolveAssetRoleId,
  roleIdFromAssetName,
  seriesIdFromRoleAsset,
  sortAtlasEntries,
  splitEmotesByRole,
  stripPngSuffix,
  type AppearanceItem,
} from './appearanceItems'

/** A storage that counts its writes. */
function memoryStorage() {
  const map = new Map<string, string>()
  return {
    writes: 0,
    getItem: (key: string) => map.get(key) ?? null,
    setItem(key: string, value: string) {
      this.writes += 1
      map.set(key, value)
    },
  }
}

describe('names, roles and series', () => {
  it.each([
    [stripPngSuffix('  Role_1501_1001.PNG '), 'Role_1501_1001'],
    [seriesIdFromRoleAsset('  Role_1501_1001.PNG '), '1001'],
    [roleIdFromAssetName('emote_1502_wave.png'), '1502'],
    [roleIdFromAssetName('emote_happy.png'), ''],
    [resolveAssetRoleId({ role_id: '0', asset_name: 'role_1502_1001.png' }), '1502'],
    [resolveAssetRoleId({ role_id: '', asset_name: 'accessory_1000.png' }), '0'],
    [resolveAssetRoleId({ role_id: ' 77 ', asset_name: 'role_1502_1001.png' }), '77'],
    [normalizeAppearanceType('emote_atlas'), 'emote'],
    [normalizeAppearanceType('hat'), null],
  ])('%s → %s', (actual, expected) => expect(actual).toBe(expected))
})

describe('guest items', () => {
  it('lists two skins, the accessory and nine emotes with placeholder ids', () => {
    const list = guestAssetList()
    expect(list.map((i) => i.asset_name)).toHaveLength(12)
    expect(list[0]).toMatchObject({ asset_id: 1000000000, asset_type: 'character_skin', role_id: '1501', series_name: '1001' })
    expect(list[2]).toMatchObject({ asset_name: 'accessory_1000.png', role_id: '0', series_name: '' })
    expect(defaultGuestEmoteItems().map((e) => e.name)).toEqual([
      'emote_idle.png',
      'emote_happy.png',
      'emote_angry.png',
      'emote_surprised.png',
      'emote_pain.png',
    ])
    list[0]!.asset_name = 'changed'
    expect(guestAssetList()[0]!.asset_name).toBe('role_1501_1001.png')
  })
})

describe('atlas and bag', () => {
  const bag = [
    { ...guestAssetList()[0]!, asset_name: 'ROLE_1501_1001.png', quantity: 2 },
    { ...guestAssetList()[4]!, asset_id: 42, asset_name: 'emote_happy.png', quantity: 1 },
  ] as AppearanceItem[]

  it('merges by name in another case, never by a placeholder id', () => {
    const merged = mergeAtlasWithBag(
      [
        { appearances: { a: { asset_id: 7, asset_name: 'role_1501_1001.png', rarity: ' Epic ', asset_type: 'character_skin_atlas' } } },
        { asset_id: 1000000001, asset_name: 'role_9_9.png' },
        { asset_id: 42, name: 'other.png', asset_type: 'emote_atlas' },
        { id: 43, name: 'not item-like.png' },
        'junk',
      ],
      bag,
    )
    expect(merged.map((m) => [m.asset_name, m.owned, m.quantity, m.asset_type, m.rarity])).toEqual([
      ['role_1501_1001.png', true, 2, 'character_skin', 'epic'],
      ['role_9_9.png', false, 0, 'character_skin_atlas', ''],
      ['other.png', true, 1, 'emote', 'common'],
    ])
  })

  it('normalises atlas elements and sorts owned, favourites and rarity first', () => {
    expect(normalizeAppearanceList({})).toEqual([])
    const list = [
      { asset_name: 'a', owned: false, is_collect: 1, rarity: 'epic' },
      { asset_name: 'b', owned: true, is_collect: 0, rarity: 'common' },
      { asset_name: 'c', owned: true, is_collect: 0, rarity: 'rare' },
      { asset_name: 'd', owned: true, is_collect: 1, rarity: 'common' },
    ] as AppearanceItem[]
    expect(sortAtlasEntries(list).map((i) => i.asset_name)).toEqual(['d', 'c', 'b', 'a'])
  })
})

describe('emotes and presets', () => {
  it('equips five emotes at most', () => {
    expect(canEquipEmote(6, [1, 2, 3, 4, 5])).toBe(false)
    expect(canEquipEmote(3, [1, 2, 3, 4, 5])).toBe(true)
  })

  it('names the role of the emotes', () => {
    expect(emoteRoleIdFor({ isLoggedIn: false, selectedRoleId: 'role_1501_1001' })).toBe('1501')
    expect(emoteRoleIdFor({ isLoggedIn: true, userRoleId: ' ' })).toBe('0')
  })

  it('splits universal from role-bound and unknown emotes, in order', () => {
    const bag = [
      { asset_id: 1, asset_type: 'emote', asset_name: 'emote_happy.png', role_id: '0' },
      { asset_id: 2, asset_type: 'emote', asset_name: 'emote_1502_wave.png', role_id: '0' },
    ] as AppearanceItem[]
    expect(splitEmotesByRole([2, 'x', 1, 3], bag)).toEqual({ universal: [1], exclusive: [2, 3] })
  })

  it.each([
    [[3, 2], true],
    [[2, 3, 4], false],
  ])('a preset with emotes %j matches: %s', (emoteAssetIds, expected) => {
    const presets = [{ character_asset_id: 9, accessory_asset_id: null, emotes: [{ asset_id: 2 }, { asset_id: 3 }] }]
    expect(matchesSavedPreset({ characterAssetId: 9, accessoryAssetId: 0, emoteAssetIds, presets })).toBe(expected)
  })
})

describe('stored marks', () => {
  it('marks, ignores repeats and clears only a non-empty set', () => {
    const storage = memoryStorage()
    markAssetsNew([5, -1, 'x', 5], storage)
    expect([...readNewAssetIds(storage)]).toEqual([5])
    const writes = storage.writes
    markAssetsNew([5], storage)
    expect(storage.writes).toBe(writes)
    clearNewAssets(storage)
    clearNewAssets(storage)
    expect(storage.writes).toBe(writes + 1)
  })

  it('asks before a role switch drops emotes until told to skip', () => {
    const storage = memoryStorage()
    const ask = { roleChanged: true, hasExclusiveEmotes: true, appearanceSaved: false }
    expect(needsRoleSwitchConfirm(ask, storage)).toBe(true)
    rememberRoleSwitchConfirmSkip(true, storage)
    expect(needsRoleSwitchConfirm(ask, storage)).toBe(false)
  })
})
