import { afterEach, describe, expect, it, vi } from 'vitest'
import * as api from './apiEndpoints'
import {
  compareBagRarityOrder,
  groupBagListByRarity,
  isUniversalBagAsset,
  jsonpClient,
  normalizeAtlasList,
  normalizeBagList,
  normalizeBagRarity,
  normalizeBagRoleId,
  normalizePresetList,
  toFlatBagGroup,
  toRecentBagGroup,
} from './apiEndpoints'

afterEach(() => {
  vi.restoreAllMocks()
})

type Method = 'get' | 'post' | 'put' | 'delete'

describe('operations', () => {
  const appearance = { character_asset_id: 11, accessory_asset_id: 0, emote_asset_ids: [3, 4] }
  const rows: Array<[string, () => Promise<unknown>, Method, string, unknown, unknown]> = [
    [
      'Login',
      () => api.Login('c', 'p', 7, 'u', 'name', 'at', 'sdk', 42, 's1', 0),
      'post',
      'api/auth/login',
      { cuid: 'c', puid: 'p', channelId: 7, userid: 'u', cname: 'name', accessToken: 'at', source: 'sdk', playerId: 42, serverId: 's1', is_domestic: 0 },
      undefined,
    ],
    ['userLogout', () => api.userLogout(120), 'post', '/api/frontend/user/logout', { click_num: 120 }, undefined],
    ['userInfo', () => api.userInfo(), 'get', 'api/frontend/user/me', undefined, undefined],
    ['uidSendCode', () => api.uidSendCode(123456789), 'post', 'api/auth/uid-send-code', { playerId: 123456789 }, undefined],
    ['uidLogin', () => api.uidLogin(123456789, 654321), 'post', 'api/auth/uid-login', { playerId: 123456789, code: 654321 }, undefined],
    [
      'queryPlayer',
      () => api.queryPlayer('c', 0, 'at', 'name'),
      'post',
      'api/auth/player/query',
      { cuid: 'c', is_domestic: 0, accessToken: 'at', cname: 'name' },
      undefined,
    ],
    ['refreshToken', () => api.refreshToken(), 'get', 'api/frontend/user/renew-token', undefined, undefined],
    ['activityInfo', () => api.activityInfo(), 'get', 'api/common/activity-config', undefined, { loading: true, reload: true }],
    ['atlas', () => api.atlas(), 'get', 'api/common/atlas', undefined, { loading: true, reload: true }],
    ['updateUserAppearance', () => api.updateUserAppearance(appearance), 'put', 'api/frontend/user/me/appearance', appearance, undefined],
    ['getPresetList', () => api.getPresetList(), 'get', '/api/frontend/presets', undefined, undefined],
    ['createPreset', () => api.createPreset(appearance), 'post', 'api/frontend/presets', appearance, undefined],
    ['deletePreset', () => api.deletePreset(9), 'delete', 'api/frontend/presets', { preset_id: 9 }, undefined],
    ['getBagList', () => api.getBagList(), 'post', 'api/frontend/bags/list', {}, undefined],
    ['synthesisAtlas', () => api.synthesisAtlas([5, 5, 6]), 'post', 'api/frontend/assets/synthesis', { asset_ids: [5, 5, 6] }, undefined],
    [
      'synthesisAtlasSame',
      () => api.synthesisAtlasSame([7]),
      'post',
      'api/frontend/assets/synthesis/same-level',
      { asset_ids: [7] },
      undefined,
    ],
    ['redeemUse', () => api.redeemUse('CODE1'), 'post', 'api/frontend/redeems/use', { code: 'CODE1' }, undefined],
    ['createRoom', () => api.createRoom(), 'post', 'api/frontend/rooms', {}, undefined],
    ['joinRoom', () => api.joinRoom('8812'), 'post', 'api/frontend/rooms/join', { room_no: '8812' }, undefined],
    ['favoriteAsset', () => api.favoriteAsset(3), 'post', 'api/frontend/assets/favorites', { asset_id: 3 }, undefined],
    ['unfavoriteAsset', () => api.unfavoriteAsset(3), 'post', 'api/frontend/assets/favorites/cancel', { asset_id: 3 }, undefined],
    ['openChest', () => api.openChest({ place: 'left', click_num: 300 }), 'post', 'api/frontend/chests/open', { place: 'left', click_num: 300 }, undefined],
  ]

  it('covers each of the 22 operations once', () => {
    expect(new Set(rows.map(([name]) => name)).size).toBe(22)
  })

  it.each(rows)('%s sends %s', async (_name, call, method, path, body, options) => {
    const reply = { code: 0, data: true }
    const spies = (['get', 'post', 'put', 'delete'] as const).map((m) =>
      vi.spyOn(jsonpClient, m).mockImplementation(async () => reply as never),
    )
    await expect(call()).resolves.toBe(reply)
    const used = spies.filter((s) => s.mock.calls.length > 0)
    expect(used).toHaveLength(1)
    const spy = spies[['get', 'post', 'put', 'delete'].indexOf(method)]!
    expect(spy).toHaveBeenCalledTimes(1)
    const args = spy.mock.calls[0]!
    expect(args[0]).toBe(path)
    if (method === 'get') {
      expect(args[1]).toBeUndefined()
      expect(args[2]).toEqual(options)
    } else {
      expect(args[1]).toEqual(body)
      expect(args[2]).toEqual(options)
    }
  })
})

describe('bag shaping', () => {
  it.each([
    ['  Epic ', 'epic'],
    [null, ''],
    [undefined, ''],
    [3, '3'],
  ])('normalizeBagRarity(%j) is %j', (value, rarity) => {
    expect(normalizeBagRarity(value)).toBe(rarity)
  })

  it.each([
    ['', '0'],
    [' 1501 ', '1501'],
    [null, '0'],
    [1502, '1502'],
  ])('normalizeBagRoleId(%j) is %j', (value, role) => {
    expect(normalizeBagRoleId(value)).toBe(role)
  })

  it('a missing role id is universal', () => {
    expect(isUniversalBagAsset(null)).toBe(true)
    expect(isUniversalBagAsset(' 0 ')).toBe(true)
    expect(isUniversalBagAsset('1501')).toBe(false)
  })

  it('orders epic, rare, uncommon, common, then unknown texts alphabetically with the empty text first', () => {
    const sorted = ['zeta', 'Common', '', 'rare', 'alpha', 'EPIC', 'uncommon'].sort(compareBagRarityOrder)
    expect(sorted).toEqual(['EPIC', 'rare', 'uncommon', 'Common', '', 'alpha', 'zeta'])
  })

  it('normalises rarity and role id and keeps everything else, in order', () => {
    const list = normalizeBagList([
      { asset_id: 1, rarity: ' RARE ', role_id: '', quantity: 2 },
      { asset_id: 2, rarity: null, role_id: ' 1501 ', is_collect: 1 },
    ])
    expect(list).toEqual([
      { asset_id: 1, rarity: 'rare', role_id: '0', quantity: 2 },
      { asset_id: 2, rarity: '', role_id: '1501', is_collect: 1 },
    ])
  })

  it('refuses a bag payload that is not a list', () => {
    expect(() => normalizeBagList({ items: [] })).toThrow(TypeError)
  })

  const a = { id: 'A', rarity: 'epic', is_collect: 0 }
  const b = { id: 'B', rarity: 'common', is_collect: 1 }
  const c = { id: 'C', rarity: 'rare', is_collect: 1 }

  it('groups by rarity, best first, keeping item order inside groups', () => {
    const groups = groupBagListByRarity([
      { id: 'A', rarity: 'common' },
      { id: 'B', rarity: 'Epic' },
      { id: 'C', rarity: 'common' },
    ])
    expect(groups.map((g) => [g.rarity, g.appearances.map((x) => x.id)])).toEqual([
      ['epic', ['B']],
      ['common', ['A', 'C']],
    ])
  })

  it('the flat group puts favourites first, then by rarity; the recent group keeps the order', () => {
    expect(toFlatBagGroup([a, b, c])).toEqual([{ rarity: '__flat__', appearances: [c, b, a] }])
    expect(toRecentBagGroup([a, b, c])).toEqual([{ rarity: '__flat__', appearances: [a, b, c] }])
  })

  it('sorting is stable for equal items', () => {
    const twins = [
      { id: 1, rarity: 'rare', is_collect: 0 },
      { id: 2, rarity: 'rare', is_collect: 0 },
      { id: 3, rarity: 'rare', is_collect: 0 },
    ]
    expect(toFlatBagGroup(twins)[0]!.appearances.map((x) => x.id)).toEqual([1, 2, 3])
  })
})

describe('atlas shaping', () => {
  it('reads an object of rarity groups whose value is an object of items', () => {
    expect(normalizeAtlasList({ Epic: { first: { asset_id: 7, asset_name: 'role_1501_1002.png' } } })).toEqual([
      {
        asset_code: '',
        asset_id: 7,
        asset_name: 'role_1501_1002.png',
        asset_type: 'character_skin_atlas',
        rarity: 'epic',
        region_code: '',
        role_id: '1501',
        series_name: '1002',
        star_level: 0,
      },
    ])
  })

  it('derives role and series from a file-like name', () => {
    const [entry] = normalizeAtlasList([{ name: 'role_1501_1001.png' }])
    expect(entry).toMatchObject({ asset_id: 0, role_id: '1501', series_name: '1001', asset_type: 'character_skin_atlas' })
  })

  it('takes the role of an emote name when the own role id is "0"', () => {
    const [entry] = normalizeAtlasList([{ asset_id: '12', role_id: '0', asset_name: 'EMOTE_1502_Happy.PNG', asset_type: 'emote' }])
    expect(entry).toMatchObject({ asset_id: 12, role_id: '1502', asset_type: 'emote', series_name: '' })
  })

  it('reads groups in a list, drops empty items and non-objects', () => {
    const entries = normalizeAtlasList([
      { rarity: 'Rare', appearances: [{ asset_code: ' c1 ', star_level: '3' }, { rarity: 'epic', code: 'c2' }, 5] },
      { rarity: 7, appearances: [{ code: 'c3' }, { code: 'c4', rarity: 'common' }] },
      { asset_id: 0 },
      'x',
      { asset_code: 'loose', series_id: 44 },
    ])
    expect(entries.map((e) => [e.asset_code, e.rarity, e.star_level, e.series_name])).toEqual([
      ['c1', 'rare', 3, ''],
      ['c2', 'epic', 0, ''],
      ['c3', '', 0, ''],
      ['c4', 'common', 0, ''],
      ['loose', '', 0, '44'],
    ])
  })

  it.each([[null], [42], ['text'], [[]]])('gives no entries for %j', (payload) => {
    expect(normalizeAtlasList(payload)).toEqual([])
  })
})

describe('preset shaping', () => {
  it('drops presets without a character and replaces text ids by the position', () => {
    const presets = normalizePresetList([
      { preset_id: '5', character_asset_id: '11', accessory_asset_id: 0, character_offset_x: null, character_offset_y: 'x' },
      { id: 9, character_asset_name: 'hero' },
      { id: 9, character_asset_id: 12, accessory_asset_id: '3', accessory_asset_name: 4, emotes: null },
      'not an object',
    ])
    expect(presets).toEqual([
      { preset_id: 0, character_asset_id: 11, character_offset_x: 0 },
      { preset_id: 9, character_asset_id: 12, accessory_asset_id: 3, emotes: null },
    ])
  })

  it('keeps emotes with a positive id; an emote list of only invalid ids becomes empty', () => {
    const [first, second] = normalizePresetList([
      { preset_id: 1, character_asset_id: 1, emotes: [{ asset_id: 0 }] },
      { preset_id: 2, character_asset_id: 1, emotes: [{ asset_id: '4', asset_name: 'e', x: '10', y: 2 }, null, { asset_id: -1 }] },
    ])
    expect(first!.emotes).toEqual([])
    expect(second!.emotes).toEqual([{ asset_id: 4, asset_name: 'e', x: 10, y: 2 }])
  })

  it.each([[null], [{}], ['x']])('gives no presets for %j', (payload) => {
    expect(normalizePresetList(payload)).toEqual([])
  })
})
