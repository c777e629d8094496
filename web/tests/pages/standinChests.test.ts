import { describe, expect, it } from 'vitest'
import { standinCall, standinControl, standinLogInBob } from './standin'
import { useOwnStandin } from './ownStandin'

// The stand-in's chests, bag and appearance catalogue, as the pet page relies on them.
const standin = useOwnStandin()

const call = (path: string, body?: unknown, token?: string, method?: string) => standinCall(standin.origin, path, body, token, method)
const logIn = () => standinLogInBob(standin.origin)

const open = (token: string | undefined, place: string, click_num: number) => call('/api/frontend/chests/open', { place, click_num }, token)

describe('chests', () => {
  it('refuses an opening without a live login', async () => {
    expect((await open(undefined, 'left', 5000)).status).toBe(401)
    expect((await open('forged', 'left', 5000)).json.code).toBe(10002)
  })

  it('raises the total to click_num, never lowers it, and spends 1000 a time with a cooldown per side', async () => {
    const token = await logIn()
    await standinControl(standin.origin, 'user', { cuid: 'cuid-bob', total_click_count: 2500 })
    expect((await open(token, 'left', 100)).json.data.click_consume).toBe(1000)
    expect((await open(token, 'left', 3200)).json.code).toBe(70006)
    expect((await open(token, 'middle', 3200)).json.code).toBe(70004)
    expect((await open(token, 'right', 3200)).json.data.click_consume).toBe(1000)
    const me = (await call('/api/frontend/user/me', undefined, token)).json.data
    expect([me.total_click_count, me.total_click_consume]).toEqual([3200, 2000])
    expect(me.right_treasure_chest - me.left_treasure_chest).toBeGreaterThanOrEqual(0)
    expect(me.left_treasure_chest - Date.now()).toBeGreaterThan(29 * 60_000)
    await standinControl(standin.origin, 'clock', { offsetMs: 30 * 60_000 + 1000 })
    expect((await open(token, 'left', 0)).json.code).toBe(0)
    expect((await open(token, 'right', 0)).json.code).toBe(70005)
  })

  it('puts the rewards into the bag and answers the forced next reward once', async () => {
    const token = await logIn()
    await standinControl(standin.origin, 'user', { cuid: 'cuid-bob', total_click_count: 5000 })
    const first = (await open(token, 'left', 5000)).json.data
    await standinControl(standin.origin, 'chest-reward', { click_consume: 0, asset_name: ' ' })
    const forced = (await open(token, 'right', 5000)).json.data
    expect(forced).toMatchObject({ click_consume: 0, asset_name: ' ' })
    const bag = (await call('/api/frontend/bags/list', {}, token)).json.data
    expect(bag).toEqual([expect.objectContaining({ asset_id: first.asset_id, asset_name: first.asset_name, quantity: 1 })])
  })
})

describe('appearance catalogue', () => {
  it('points at a catalogue with the nine skins of the item catalogue, every layer and an atlas entry of another type', async () => {
    const pointer = (await call('/app/json-host/appearance_asset_host.json')).json
    const catalogue = (await fetch(pointer.url).then((r) => r.json())) as Record<string, Record<string, Record<string, unknown>>>
    expect(Object.keys(catalogue.character_skin!)).toHaveLength(9)
    for (const skin of Object.values(catalogue.character_skin!)) {
      for (const layer of ['body1', 'body2', 'body3', 'head1', 'head2']) {
        const url = String((skin[layer] as { url: string }).url)
        const picture = await fetch(url.startsWith('http') ? url : `${standin.origin}/${url}`)
        // Drawn skins are PNG on disk, the others generated SVG.
        expect([layer, picture.status]).toEqual([layer, 200])
        expect(picture.headers.get('content-type')).toMatch(/^image\/(png|svg\+xml)$/)
      }
    }
    const emoteIds = Object.keys(catalogue.emote!).map(Number)
    expect(Object.values(catalogue.accessory_atlas!).some((a) => emoteIds.includes(Number(a.height_light_id)))).toBe(true)
  })

  it.each([
    ['no-url', '/app/json-host/appearance_asset_host.json', (r: { status: number; json: { url?: string } }) => r.json.url?.trim() === ''],
    ['http-500', '/app/json-host/appearance_asset_host.json', (r: { status: number }) => r.status === 500],
    ['bad-shape', '/app/json/appearance_asset.json', (r: { json: Record<string, unknown> }) => typeof r.json.character_skin === 'string'],
    ['empty', '/app/json/appearance_asset.json', (r: { json: Record<string, unknown> }) => Object.keys(r.json).length === 6 && Object.values(r.json).every((group) => JSON.stringify(group) === '{}')],
  ])('answers %s on request', async (mode, path, check) => {
    await standinControl(standin.origin, 'appearance', { mode })
    expect(check(await call(path))).toBe(true)
  })

  it('announces a new catalogue time stamp', async () => {
    const before = (await call('/api/common/activity-config')).json.data.assets_json_ts
    await standinControl(standin.origin, 'appearance', { bumpTs: true })
    expect((await call('/api/common/activity-config')).json.data.assets_json_ts).toBe(before + 1)
  })
})
