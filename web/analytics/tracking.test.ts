import { afterEach, describe, expect, it, vi } from 'vitest'
import type { UserInfo } from '../services/authSession'
import type { TrackingDeps } from './trackCore'
import { createTracking } from './tracking'
import { resolveTrackItemRarity, resolveTrackItemType, trackLang } from './trackEncodings'
import { buildNewSkuInventoryCounts, hasFirstOwnedBagSku } from './trackInventory'

interface Sent {
  name: string
  properties: Record<string, unknown>
  callback?: () => void
}

function setup(overrides: Partial<TrackingDeps> = {}) {
  const sent: Sent[] = []
  const superProperties: Record<string, unknown>[] = []
  const state = { locale: 'en', user: null as UserInfo | null, deviceId: 'dev-1', storage: new Map<string, string>() }
  const deps: TrackingDeps = {
    sdk: {
      setSuperProperties: (p) => void superProperties.push(p),
      track: (name, properties = {}, _time, callback) => void sent.push({ name, properties, callback }),
      getDeviceId: () => state.deviceId,
      flush: vi.fn(),
    },
    appVersion: async () => '1.2.3',
    osInfo: async () => ({ os: 'Linux', osVersion: '6.1.0' }),
    locale: () => state.locale,
    userInfo: () => state.user,
    storage: () => ({ getItem: (k) => state.storage.get(k) ?? null, removeItem: (k) => void state.storage.delete(k) }),
    sleep: () => Promise.resolve(),
    ...overrides,
  }
  return { tracking: createTracking(deps), sent, superProperties, state, deps }
}

afterEach(() => {
  vi.useRealTimers()
})

describe('common properties', () => {
  it('every event carries them in order, all texts, with the extras after them', async () => {
    const { tracking, sent, superProperties, state } = setup()
    state.user = { cuid: 'c-9', puid: 'p-1', server_id: '301', player_id: 88 as unknown as string }
    await tracking.initTrackCommonProps()
    tracking.reportRewardClaimSucc({ itemId: 4012, itemRarity: ' EPIC ', itemType: 'emote_atlas' })
    expect(superProperties).toEqual([{ event_id: '20028', event_name: 'oru_nolumoxle' }])
    expect(sent[0]).toMatchObject({ name: 'reward_claim_succ' })
    expect(sent[0]!.properties).toEqual({
      event_id: '20028',
      event_name: 'oru_nolumoxle',
      lang: 'en',
      os: 'Linux',
      os_version: '6.1.0',
      app_version: '1.2.3',
      '#device_id': 'dev-1',
      cuid: 'c-9',
      puid: 'p-1',
      server_id: '301',
      player_id: '88',
      item_id: '4012',
      item_rarity: '3',
      item_type: '2',
    })
    expect(Object.keys(sent[0]!.properties).slice(0, 11)).toEqual([
      'event_id', 'event_name', 'lang', 'os', 'os_version', 'app_version', '#device_id', 'cuid', 'puid', 'server_id', 'player_id',
    ])
  })

  it('before initialisation: empty os, version and app version, the device id read on the spot', () => {
    const { tracking, sent } = setup()
    tracking.reportRewardClaim()
    expect(sent[0]!.properties).toMatchObject({ os: '', os_version: '', app_version: '', '#device_id': 'dev-1' })
  })

  it('failed or odd answers of the version and os commands leave empty texts; init never fails', async () => {
    const { tracking, sent } = setup({ appVersion: () => Promise.reject(new Error('no')), osInfo: async () => ({ os: 7, osVersion: null }) })
    await expect(tracking.initTrackCommonProps()).resolves.toBeUndefined()
    tracking.reportRewardClaim()
    expect(sent[0]!.properties).toMatchObject({ os: '', os_version: '', app_version: '' })
  })

  it('without a device id of the library the key is left to the library', () => {
    const { tracking, sent, state } = setup()
    state.deviceId = ''
    tracking.reportRewardClaim()
    expect(sent[0]!.properties).not.toHaveProperty('#device_id')
    state.deviceId = 'settled'
    tracking.reportRewardClaim()
    expect(sent[1]!.properties['#device_id']).toBe('settled')
  })

  it('cuid falls back to the cached account id, then ""', () => {
    const { tracking, sent, state } = setup()
    state.storage.set('nolumoxle-login-cuid', 'cached')
    tracking.reportRewardClaim()
    state.storage.clear()
    tracking.reportRewardClaim()
    expect(sent.map((s) => s.properties.cuid)).toEqual(['cached', ''])
  })

  it('removes the obsolete login-method key when it loads', () => {
    const removed: string[] = []
    setup({ storage: () => ({ getItem: () => null, removeItem: (k) => void removed.push(k) }) })
    expect(removed).toEqual(['nolumoxle-track-login'])
  })

  it.each([
    ['zh', 'zh-cn'],
    ['tw', 'zh-tw'],
    ['pt', 'pt-br'],
    ['jp', 'jp'],
    ['th', 'th'],
    ['ru', 'ru'],
  ])('locale %s is sent as lang %s', (locale, lang) => {
    expect(trackLang(locale)).toBe(lang)
  })
})

describe('encodings', () => {
  it.each([
    ['epic', '3'],
    [' Rare ', '2'],
    ['UNCOMMON', '1'],
    ['common', '0'],
    ['', '0'],
    [undefined, '0'],
    ['legendary', '0'],
  ])('rarity %j → %s', (rarity, code) => {
    expect(resolveTrackItemRarity(rarity)).toBe(code)
  })

  it.each([
    ['character_skin_atlas', '0'],
    ['0', '0'],
    ['Accessory', '1'],
    ['sticker', '2'],
    [' EMOTE_ATLAS ', '2'],
    ['Pet', 'pet'],
  ])('item type %j → %s', (type, code) => {
    expect(resolveTrackItemType(type)).toBe(code)
  })
})

describe('report operations', () => {
  it.each([
    ['reward_claim_fail', (t: ReturnType<typeof setup>['tracking'], c: unknown) => t.reportRewardClaimFail(c)],
    ['redeem_code_fail', (t: ReturnType<typeof setup>['tracking'], c: unknown) => t.reportRedeemCodeFail(c)],
    ['same_level_merge_fail', (t: ReturnType<typeof setup>['tracking'], c: unknown) => t.reportSynthesisMergeFail('same_level', c)],
    ['join_room_fail', (t: ReturnType<typeof setup>['tracking'], c: unknown) => t.reportJoinRoomFail(c)],
    ['app_update_fail', (t: ReturnType<typeof setup>['tracking'], c: unknown) => t.reportAppUpdateFail(c)],
  ])('%s is filtered: blank and not_logged_in send nothing, a code is trimmed', (name, report) => {
    const { tracking, sent } = setup()
    for (const code of ['', '   ', ' not_logged_in ', null]) report(tracking, code)
    report(tracking, ' 80013 ')
    expect(sent.map((s) => [s.name, s.properties.error_code])).toEqual([[name, '80013']])
  })

  it('app_open_fail is not filtered; only the first outcome is sent', () => {
    const { tracking, sent } = setup()
    tracking.reportAppOpenFail('')
    tracking.reportAppOpenSucc()
    expect(sent.map((s) => s.name)).toEqual(['app_open_fail'])
    const second = setup()
    second.tracking.reportAppOpenSucc()
    second.tracking.reportAppOpenFail('main_mount_failed')
    expect(second.sent.map((s) => s.name)).toEqual(['app_open_succ'])
  })

  it('two app-open reports send one app_open, after the common properties are ready', async () => {
    const { tracking, sent } = setup()
    await Promise.all([tracking.reportAppOpen(), tracking.reportAppOpen()])
    expect(sent.map((s) => s.name)).toEqual(['app_open'])
    expect(sent[0]!.properties.os).toBe('Linux')
  })

  it('install_open and uninstall_open once per page; the others each time', async () => {
    const { tracking, sent } = setup()
    await tracking.reportInstallOpen()
    await tracking.reportInstallOpen()
    await tracking.reportUninstallOpen()
    await tracking.reportUninstallOpen()
    await tracking.reportUninstallFail('uninstall_failed')
    await tracking.reportUninstallFail('uninstall_failed')
    expect(sent.map((s) => s.name)).toEqual(['install_open', 'uninstall_open', 'uninstall_fail', 'uninstall_fail'])
  })

  it('a settings toggle switched on sends status "0", off "1"', () => {
    const { tracking, sent } = setup()
    tracking.reportSettingToggle('game_mode', true)
    tracking.reportSettingToggle('drag_disable', false)
    expect(sent.map((s) => [s.name, s.properties.status])).toEqual([
      ['game_mode', '0'],
      ['drag_disable', '1'],
    ])
  })

  it.each([
    ['backpack', 0, 'backpack_recent_click'],
    ['backpack', 3, 'backpack_sticker_click'],
    ['collection', 1, 'collection_character_click'],
    ['anything', 2, 'collection_accessory_click'],
    ['backpack', 4, null],
    ['backpack', -1, null],
    ['backpack', 1.5, null],
  ])('bag and atlas tab %s %d → %s', (kind, tab, name) => {
    const { tracking, sent } = setup()
    tracking.reportBagAtlasMenuClick(kind, tab)
    expect(sent.map((s) => s.name)).toEqual(name ? [name] : [])
  })

  it('the login success follows the remembered method', () => {
    const { tracking, sent } = setup()
    tracking.reportLoginSuccByMethod()
    tracking.markTrackLoginMethod('uid')
    tracking.reportLoginSuccByMethod()
    tracking.reportLoginSuccByMethod()
    tracking.markTrackLoginMethod('fendral')
    tracking.reportLoginSuccByMethod()
    expect(sent.map((s) => s.name)).toEqual(['fendral_login_succ', 'uid_login_succ', 'uid_login_succ', 'fendral_login_succ'])
  })

  it('extras: server left out when empty, room id "" on leave, redeem code trimmed, choose events without type', () => {
    const { tracking, sent } = setup()
    tracking.reportFendralServerSelect('')
    tracking.reportFendralServerSelect(301)
    tracking.reportLeaveRoomClick(undefined)
    tracking.reportRedeemCodeSucc('  CODE-1 ')
    tracking.reportChooseItem({ itemId: 7, itemRarity: 'rare', itemType: 'accessory' })
    tracking.reportSynthesisMergeClick('level_up')
    const extras = sent.map((s) => {
      const { name, properties } = s
      const own = Object.fromEntries(Object.entries(properties).slice(11))
      return [name, own]
    })
    expect(extras).toEqual([
      ['fendral_server_select', {}],
      ['fendral_server_select', { game_server: '301' }],
      ['leave_room_click', { room_id: '' }],
      ['redeem_code_succ', { redeem_code: 'CODE-1' }],
      ['choose_accessory', { item_id: '7', item_rarity: '2' }],
      ['level_up_merge_click', {}],
    ])
  })

  it('app_exit resolves when its request completes, or after 1500 ms at most', async () => {
    vi.useFakeTimers()
    const { tracking, sent } = setup()
    let done = false
    void tracking.reportAppExit().then(() => (done = true))
    sent[0]!.callback!()
    await vi.advanceTimersByTimeAsync(0)
    expect(done).toBe(true)

    let late = false
    void tracking.reportAppExit().then(() => (late = true))
    await vi.advanceTimersByTimeAsync(1499)
    expect(late).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(late).toBe(true)
  })

  it('the flush before a critical exit runs the callback, flushes and waits, whatever fails', async () => {
    const waits: number[] = []
    const { tracking, deps } = setup({ sleep: async (ms) => void waits.push(ms) })
    const flush = deps.sdk.flush as ReturnType<typeof vi.fn>
    flush.mockImplementation(() => {
      throw new Error('flush')
    })
    await tracking.flushTrackBeforeCriticalExit(() => {
      throw new Error('callback')
    })
    await tracking.flushTrackBeforeCriticalExit(undefined, 0)
    expect(flush).toHaveBeenCalledTimes(2)
    expect(waits).toEqual([1500])
  })

  it('a throwing library never reaches the caller', () => {
    const { tracking } = setup({
      sdk: { setSuperProperties: () => {}, getDeviceId: () => { throw new Error('uninitialised') }, flush: () => {}, track: () => { throw new Error('uninitialised') } },
    })
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(() => tracking.reportRewardClaim()).not.toThrow()
  })
})

describe('heartbeat', () => {
  it('no room and no emotes send "0"s; two beats without a click send is_active "0" then "1"', () => {
    vi.useFakeTimers()
    const { tracking, sent } = setup()
    let total = 12
    tracking.startHeartbeatRun(() => ({ characterItemId: 1501, accessoryItemId: 0, stickerItemIds: [0, 3, -1, 9], totalClicks: total }))
    vi.advanceTimersByTime(300_000)
    total = 13
    vi.advanceTimersByTime(300_000)
    tracking.stopHeartbeatRun()
    vi.advanceTimersByTime(900_000)
    const beats = sent.map((s) => Object.fromEntries(Object.entries(s.properties).slice(11)))
    expect(beats).toEqual([
      { character_item_id: '1501', accessory_item_id: '0', sticker_item_ids: '3,9', total_clicks: '12', room_id: '0', room_member_count: '0', is_active: '0' },
      { character_item_id: '1501', accessory_item_id: '0', sticker_item_ids: '3,9', total_clicks: '12', room_id: '0', room_member_count: '0', is_active: '1' },
      { character_item_id: '1501', accessory_item_id: '0', sticker_item_ids: '3,9', total_clicks: '13', room_id: '0', room_member_count: '0', is_active: '0' },
    ])
  })

  it('a new run ends the previous one and starts is_active afresh', () => {
    vi.useFakeTimers()
    const { tracking, sent } = setup()
    tracking.startHeartbeatRun(() => ({ totalClicks: 5, roomId: 'R1', roomMemberCount: 3, stickerItemIds: [] }))
    tracking.startHeartbeatRun(() => ({ totalClicks: 5, roomId: 'R1', roomMemberCount: 3, stickerItemIds: [] }))
    vi.advanceTimersByTime(300_000)
    tracking.stopHeartbeatRun()
    expect(sent.map((s) => [s.properties.is_active, s.properties.room_id, s.properties.room_member_count, s.properties.sticker_item_ids])).toEqual([
      ['0', 'R1', '3', '0'],
      ['0', 'R1', '3', '0'],
      ['1', 'R1', '3', '0'],
    ])
  })
})

describe('new-item inventory', () => {
  const bag = [
    { asset_id: 1, asset_type: 'character_skin', rarity: 'common', quantity: 2 },
    { asset_id: 2, asset_type: ' Character_Skin_Atlas ', rarity: 'EPIC', quantity: 1 },
    { asset_id: 3, asset_type: 'accessory', rarity: 'rare', quantity: 4 },
    { asset_id: 4, asset_type: 'emote', rarity: 'common', quantity: 3 },
    { asset_id: 5, asset_type: 'emote_atlas', rarity: 'epic', quantity: 1 },
    { asset_id: 6, asset_type: 'emote', rarity: 'mythic', quantity: 9 },
    { asset_id: 7, asset_type: 'pet', rarity: 'common', quantity: 9 },
    { asset_id: 8, asset_type: 'accessory', rarity: 'uncommon', quantity: 0 },
  ]

  it('sums quantities and counts entries per type and rarity, emote quantities numbered from 1', () => {
    const counts = buildNewSkuInventoryCounts(bag)
    expect(Object.keys(counts)).toEqual([
      'c0', 'c1', 'c2', 'c3', 'a0', 'a1', 'a2', 'a3', 's1', 's2', 's3', 's4',
      'dedup_c0', 'dedup_c1', 'dedup_c2', 'dedup_c3', 'dedup_a0', 'dedup_a1', 'dedup_a2', 'dedup_a3', 'dedup_s0', 'dedup_s1', 'dedup_s2', 'dedup_s3',
    ])
    expect(counts).toMatchObject({ c0: '2', c3: '1', a2: '4', a1: '0', s1: '3', s4: '1', dedup_c0: '1', dedup_a2: '1', dedup_s0: '1', dedup_s3: '1' })
  })

  it.each([
    ['a raised quantity of an owned item', { 1: 1, 2: 1, 3: 4, 4: 3, 5: 1, 6: 9, 7: 9 }, false],
    ['a first copy', { 1: 2, 2: 1, 3: 4, 4: 3, 5: 0, 6: 9, 7: 9 }, true],
    ['an item not in the bag before', { 1: 2, 2: 1, 3: 4, 4: 3, 6: 9, 7: 9 }, true],
  ])('%s: %s', (_name, before, expected) => {
    expect(hasFirstOwnedBagSku(new Map(Object.entries(before).map(([k, v]) => [Number(k), v])), bag)).toBe(expected)
    expect(hasFirstOwnedBagSku(before, bag)).toBe(expected)
  })

  it('reportNewSkuInventory sends the counts as the extras', () => {
    const { tracking, sent } = setup()
    tracking.reportNewSkuInventory(buildNewSkuInventoryCounts(bag))
    expect(sent[0]!.name).toBe('new_sku_inventory')
    expect(sent[0]!.properties.c0).toBe('2')
  })
})
