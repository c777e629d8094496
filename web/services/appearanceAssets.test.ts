import { IDBFactory } from 'fake-indexeddb'
import { beforeAll, describe, expect, it, vi } from 'vitest'
import {
  ASSET_URL_CACHE_BUST,
  BUILTIN_ROLE_PICTURES,
  buildAssetUrl,
  canResolveCharacterSkinLayers,
  getUserAccessoryOffset,
  getUserCharacterAssetName,
  getUserEmoteAssets,
  LOCAL_ROLE_ASSETS_HOST,
  resolveAppearanceAssetDisplayUrl,
  resolveBagAppearanceImageUrl,
  resolveCharacterSkinLayerUrl,
  resolveChestRewardImageUrl,
} from './appearanceAssets'
import { ensureAppearanceAssetCatalog } from './appearanceCatalog'

const t = `t=${ASSET_URL_CACHE_BUST}`
const HOST = 'https://assets.example'

beforeAll(async () => {
  vi.stubGlobal('indexedDB', new IDBFactory())
  const root = {
    character_skin: {
      11: {
        url: 'https://cdn.example/c/role_1503_1001.png',
        offset_x: 12,
        offset_y: -8,
        body1: { url: '/c/b1.png' },
        body2: { url: 'c/b2.png' },
        head1: { url: 'https://cdn.example/c/h1.png' },
      },
    },
    emote: { 31: { url: 'emote/emote_happy.png' } },
    emote_atlas: { 301: { url: 'emote_atlas/happy_tile.png', height_light_id: 31 } },
  }
  vi.stubGlobal('fetch', async (url: string) =>
    new Response(JSON.stringify(url.includes('appearance_asset_host') ? { url: 'https://cdn.example/a.json' } : root)),
  )
  await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 1 })
  vi.unstubAllGlobals()
})

describe('built-in pictures', () => {
  it('holds 34 keys over 25 pictures', () => {
    expect(BUILTIN_ROLE_PICTURES.size).toBe(34)
    expect(new Set(BUILTIN_ROLE_PICTURES.values()).size).toBe(25)
  })
})

describe('buildAssetUrl', () => {
  const builtin = BUILTIN_ROLE_PICTURES.get('character/role_1502_1001.png')!
  it.each([
    ['an empty host, leading "/" and a query', '', '/character/role_1502_1001.png?x=1', `${builtin}?${t}`],
    ['the pseudo host with trailing "/"', `${LOCAL_ROLE_ASSETS_HOST}//`, 'character/role_1502_1001.png', `${builtin}?${t}`],
    ['the pseudo host and an unknown key', LOCAL_ROLE_ASSETS_HOST, 'character/role_9_9.png', ''],
    ['a real host with several "/"', `${HOST}///`, '/emote/a.png', `${HOST}/emote/a.png?${t}`],
    ['a path holding "?"', HOST, 'emote/a.png?v=2', `${HOST}/emote/a.png?v=2&${t}`],
  ])('%s', (_name, host, path, expected) => expect(buildAssetUrl(host, path)).toBe(expected))
})

describe('catalog addresses', () => {
  it('an absolute catalog url with the pseudo host keeps the url', () => {
    expect(resolveAppearanceAssetDisplayUrl({ assetId: 11, assetsHost: LOCAL_ROLE_ASSETS_HOST })).toBe(`https://cdn.example/c/role_1503_1001.png?${t}`)
  })

  it.each([
    ['head', 3, `https://cdn.example/c/h1.png?${t}`],
    ['body', 2.7, `${HOST}/c/b2.png?${t}`],
    ['body', 9, `${HOST}/c/b1.png?${t}`],
    ['head', 2, ''],
  ])('the %s layer of action %s', (layer, action, expected) =>
    expect(resolveCharacterSkinLayerUrl({ fileKey: 'role_1503_1001', layer, action, assetsHost: HOST })).toBe(expected),
  )

  it('tells which skins the catalog draws', () => {
    expect(canResolveCharacterSkinLayers({ assetId: 11 })).toBe(true)
    expect(canResolveCharacterSkinLayers({ fileKey: 'role_1501_1001' })).toBe(false)
  })

  it('tiles: an atlas id first, an unknown type by its own folder', () => {
    expect(resolveBagAppearanceImageUrl(HOST, { asset_type: 'emote_atlas', asset_name: 'x.png', asset_id: 301 })).toBe(
      `${HOST}/emote_atlas/happy_tile.png?${t}`,
    )
    expect(resolveBagAppearanceImageUrl(HOST, { asset_type: 'hat', asset_name: 'cap.png' })).toBe(`${HOST}/hat/cap.png?${t}`)
    // The service names its types in lower case: another case is none of them.
    expect(resolveBagAppearanceImageUrl(HOST, { asset_type: 'Emote_Atlas', asset_name: 'x.png', asset_id: 301 })).toBe(`${HOST}/Emote_Atlas/x.png?${t}`)
    expect(resolveChestRewardImageUrl(LOCAL_ROLE_ASSETS_HOST, 'accessory', 'accessory_1000.png', 0)).toBe(
      `${BUILTIN_ROLE_PICTURES.get('accessory_atlas/accessory_1000.png')}?${t}`,
    )
  })
})

describe('the user record', () => {
  it('falls back to the record for an unknown character', () => {
    const user = { character: { id: 99, name: ' role_1501_1001.png ', x: '3.5', y: 'abc' } }
    expect(getUserCharacterAssetName(user)).toBe('role_1501_1001.png')
    expect(getUserAccessoryOffset(user)).toEqual({ x: 3.5, y: 0 })
    expect(getUserAccessoryOffset({ character: { id: 11 } })).toEqual({ x: 12, y: -8 })
    expect(getUserCharacterAssetName({ character: { id: 11, name: 'old.png' } })).toBe('role_1503_1001.png')
  })

  it('an emote field that is not a list gives no emotes', () => {
    expect(getUserEmoteAssets({ emote: { id: 1 } })).toEqual([])
    expect(getUserEmoteAssets({ emote: [{ id: 31, name: 'x', extra: 1 }] })).toEqual([{ id: 31, name: 'emote_happy.png', extra: 1 }])
  })
})
