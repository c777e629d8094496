import { describe, expect, it } from 'vitest'
import { standinCall, standinControl, standinLogInBob } from './standin'
import { useOwnStandin } from './ownStandin'

// The stand-in's collection: atlas, favourites, appearance, presets, synthesis and redemption codes.
const standin = useOwnStandin()

const call = (path: string, body?: unknown, token?: string, method?: string) => standinCall(standin.origin, path, body, token, method)
const logIn = () => standinLogInBob(standin.origin)

const setBag = (items: Array<{ asset_id: number; quantity?: number }>) => standinControl(standin.origin, 'bag', { cuid: 'cuid-bob', items })
const readBag = async () => (await fetch(`${standin.origin}/__standin/bag?cuid=cuid-bob`).then((r) => r.json())) as Array<{ asset_id: number; quantity: number; is_collect: number }>

describe('atlas', () => {
  it('lists every catalogue item by rarity, with three roles, universal items, series 1001-1003 and all rarities per type', async () => {
    const groups = (await call('/api/common/atlas')).json.data as Array<{ rarity: string; appearances: Array<Record<string, string>> }>
    expect(groups.map((g) => g.rarity)).toEqual(['common', 'uncommon', 'rare', 'epic'])
    const entries: Array<Record<string, string>> = groups.flatMap((g) => g.appearances.map((a) => ({ ...a, rarity: g.rarity })))
    for (const type of ['character_skin_atlas', 'accessory_atlas', 'emote_atlas']) {
      expect(new Set(entries.filter((e) => e.asset_type === type).map((e) => e.rarity)).size).toBe(4)
    }
    expect(new Set(entries.map((e) => e.role_id))).toEqual(new Set(['0', '1501', '1502', '1503']))
    expect(new Set(entries.filter((e) => e.series_name !== '').map((e) => e.series_name))).toEqual(new Set(['1001', '1002', '1003']))
  })

  it('grows by generated items, with pictures of their real content type', async () => {
    const before = (await call('/api/common/atlas')).json.data.flatMap((g: { appearances: unknown[] }) => g.appearances).length
    const ids = (await standinControl(standin.origin, 'generate-items', { count: 30 })) as number[]
    const after = (await call('/api/common/atlas')).json.data.flatMap((g: { appearances: unknown[] }) => g.appearances).length
    expect(after - before).toBe(30)
    const catalogue = await fetch(`${standin.origin}/app/json/appearance_asset.json`).then((r) => r.json())
    const atlas = Object.values(catalogue.accessory_atlas as Record<string, { url: string; height_light_id: number }>).find((a) => a.height_light_id === ids[1])!
    const picture = await fetch(`${standin.origin}/${atlas.url}`)
    expect([picture.status, picture.headers.get('content-type')]).toEqual([200, 'image/svg+xml'])
    expect(await picture.text()).toContain('<svg')
  })
})

describe('favourites and appearance', () => {
  it('stars owned items only and shows the worn look in user/me', async () => {
    const token = await logIn()
    await setBag([{ asset_id: 1502001 }, { asset_id: 3001 }, { asset_id: 3121 }, { asset_id: 2001 }])
    expect((await call('/api/frontend/assets/favorites', { asset_id: 3001 }, token)).json.code).toBe(0)
    expect((await call('/api/frontend/assets/favorites', { asset_id: 3002 }, token)).json.code).toBe(50006)
    expect((await call('/api/frontend/assets/favorites', { asset_id: 99 }, token)).json.code).toBe(50005)
    expect((await readBag()).find((e) => e.asset_id === 3001)?.is_collect).toBe(1)

    const put = (body: unknown) => call('/api/frontend/user/me/appearance', body, token, 'PUT')
    // 3121 belongs to role 1503, not to the 1502 skin.
    expect((await put({ character_asset_id: 1502001, accessory_asset_id: 0, emote_asset_ids: [3001, 3121] })).json.code).toBe(20017)
    expect((await put({ character_asset_id: 1503001, accessory_asset_id: 0, emote_asset_ids: [] })).json.code).toBe(50006)
    expect((await put({ character_asset_id: 1502001, accessory_asset_id: 2001, emote_asset_ids: [3001] })).json.code).toBe(0)
    const me = (await call('/api/frontend/user/me', undefined, token)).json.data
    expect(me).toMatchObject({ role_id: '1502', character: { id: 1502001 }, accessory: { id: 2001 }, emote: [{ id: 3001 }] })
  })
})

describe('presets', () => {
  it('keeps at most ten presets and deletes by id', async () => {
    const token = await logIn()
    await setBag([{ asset_id: 1501001 }])
    const look = { character_asset_id: 1501001, accessory_asset_id: 0, emote_asset_ids: [] }
    for (let i = 0; i < 10; i += 1) expect((await call('/api/frontend/presets', look, token)).json.code).toBe(0)
    expect((await call('/api/frontend/presets', look, token)).json.code).toBe(50001)
    const list = (await call('/api/frontend/presets', undefined, token)).json.data as Array<{ preset_id: number; character_asset_name: string }>
    expect(list).toHaveLength(10)
    expect(list[0]!.character_asset_name).toBe('role_1501_1001.png')
    expect((await call('/api/frontend/presets', { preset_id: list[3]!.preset_id }, token, 'DELETE')).json.code).toBe(0)
    expect((await call('/api/frontend/presets', undefined, token)).json.data).toHaveLength(9)
  })
})

describe('synthesis', () => {
  it('consumes ten copies of one type and rarity and grants one of the next rarity, keeping one copy of each', async () => {
    const token = await logIn()
    await setBag([{ asset_id: 2001, quantity: 6 }, { asset_id: 2005, quantity: 6 }])
    const ids = [...Array(5).fill(2001), ...Array(5).fill(2005)]
    const reply = (await call('/api/frontend/assets/synthesis', { asset_ids: ids }, token)).json
    expect(reply.code).toBe(0)
    expect(reply.data).toMatchObject({ asset_type: 'accessory', rarity_type: 'uncommon' })
    const bag = await readBag()
    expect(bag.filter((e) => e.asset_id === 2001 || e.asset_id === 2005).map((e) => e.quantity)).toEqual([1, 1])
    expect(bag.find((e) => e.asset_id === reply.data.asset_id)?.quantity).toBe(1)
  })

  it.each([
    ['a stale selection (copies spent)', [{ asset_id: 2001, quantity: 5 }], Array(5).fill(2001), 'same-level', 50006],
    ['a mixed rarity', [{ asset_id: 2001, quantity: 9 }, { asset_id: 2002, quantity: 9 }], [2001, 2001, 2001, 2001, 2002], 'same-level', 50002],
    ['the wrong count', [{ asset_id: 2001, quantity: 9 }], Array(4).fill(2001), 'same-level', 50002],
    ['an unknown item', [{ asset_id: 2001, quantity: 9 }], Array(5).fill(77), 'same-level', 50005],
    ['the top rarity', [{ asset_id: 2004, quantity: 12 }], Array(10).fill(2004), 'upgrade', 50002],
  ])('refuses %s and consumes nothing', async (_label, bag, ids, mode, code) => {
    const token = await logIn()
    await setBag(bag)
    const before = await readBag()
    const path = mode === 'upgrade' ? '/api/frontend/assets/synthesis' : '/api/frontend/assets/synthesis/same-level'
    expect((await call(path, { asset_ids: ids }, token)).json.code).toBe(code)
    expect(await readBag()).toEqual(before)
  })

  it('picks the same prizes again from the same seed', async () => {
    const token = await logIn()
    const run = async () => {
      await setBag([{ asset_id: 3001, quantity: 30 }])
      await standinControl(standin.origin, 'synthesis-seed', { seed: 7 })
      const prizes = []
      for (let i = 0; i < 4; i += 1) prizes.push((await call('/api/frontend/assets/synthesis/same-level', { asset_ids: Array(5).fill(3001) }, token)).json.data.asset_id)
      return prizes
    }
    expect(await run()).toEqual(await run())
  })
})

describe('redemption codes', () => {
  it('grants once per account and names used and unknown codes', async () => {
    const token = await logIn()
    expect((await call('/api/frontend/redeems/use', { code: 'NOLU-WELCOME' }, token)).json.code).toBe(0)
    expect((await call('/api/frontend/redeems/use', { code: 'NOLU-WELCOME' }, token)).json.code).toBe(60003)
    expect((await call('/api/frontend/redeems/use', { code: 'NOPE' }, token)).json.code).toBe(60004)
    expect((await readBag()).map((e) => [e.asset_id, e.quantity])).toEqual([[2003, 1]])
  })
})
