import { IDBFactory } from 'fake-indexeddb'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { idbGetAppearanceAssetCache, idbPutAppearanceAssetCache, LEGACY_CATALOG_STORAGE_KEY } from './cache'
import { CATALOG_URL, HOST, resetCatalogWorld, ROOT, serve } from './catalogHost.fake'
import { ensureAppearanceAssetCatalog } from './loading'
import { getLoadedAppearanceAssetJsonTs, getLoadedAppearanceAssetsHost } from './state'
import { getAppearanceAssetById } from './lookups'

vi.mock('../diagnosticLog', async (original) => ({
  ...(await original<typeof import('../diagnosticLog')>()),
  logDiagnostic: vi.fn(async () => {}),
}))
vi.mock('../alertReport', () => ({ reportAlert: vi.fn() }))

import { logDiagnostic } from '../diagnosticLog'
import { reportAlert } from '../alertReport'

beforeEach(() => {
  resetCatalogWorld()
  vi.mocked(logDiagnostic).mockClear()
  vi.mocked(reportAlert).mockClear()
})

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

const failureLines = () => vi.mocked(logDiagnostic).mock.calls.map(([area, event, fields]) => [area, event, fields])

describe('loading', () => {
  it('downloads once, stores the record and answers later calls from memory', async () => {
    const calls = serve({})
    expect(await ensureAppearanceAssetCatalog({ assetsHost: `${HOST}//`, assetsJsonTs: 7 })).toBe(true)
    expect(calls).toHaveLength(2)
    expect(calls[0]).toMatch(/^https:\/\/assets\.example\/app\/json-host\/appearance_asset_host\.json\?v=\d+$/)
    expect(calls[1]).toBe(CATALOG_URL)
    expect(await ensureAppearanceAssetCatalog({ assetsHost: `${HOST}//`, assetsJsonTs: '7' })).toBe(true)
    expect(calls).toHaveLength(2)
    expect(await idbGetAppearanceAssetCache()).toMatchObject({ assets_json_ts: 7, assets_host: `${HOST}//` })
  })

  it('a record of the asked timestamp is used without download, whatever its host', async () => {
    await idbPutAppearanceAssetCache({ key: 'appearance_asset_catalog_v1', assets_json_ts: 9, assets_host: 'https://other', payload: ROOT })
    const calls = serve({})
    expect(await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 9 })).toBe(true)
    expect(calls).toEqual([])
    expect(getLoadedAppearanceAssetsHost()).toBe(HOST)
  })

  it('without a timestamp every call downloads and stamps the download time', async () => {
    const calls = serve({})
    await ensureAppearanceAssetCatalog({ assetsHost: HOST })
    await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 0 })
    expect(calls).toHaveLength(4)
    expect(getLoadedAppearanceAssetJsonTs()).toBeGreaterThan(1_600_000_000_000)
  })

  it('a blank host reads nothing', async () => {
    const calls = serve({})
    expect(await ensureAppearanceAssetCatalog({ assetsHost: '   ', assetsJsonTs: 3 })).toBe(false)
    expect(calls).toEqual([])
  })

  it('two calls at once share one load for the first host', async () => {
    const calls = serve({})
    const both = await Promise.all([
      ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 1 }),
      ensureAppearanceAssetCatalog({ assetsHost: 'https://second', assetsJsonTs: 2 }),
    ])
    expect(both).toEqual([true, true])
    expect(calls).toHaveLength(2)
    expect(getLoadedAppearanceAssetsHost()).toBe(HOST)
  })

  it.each([
    ['an HTTP error of the pointer', { pointerStatus: 500 }, 'unknown'],
    ['a pointer without url', { pointer: { url: ' ' } }, 'unknown'],
    ['a pointer that is a list', { pointer: [1] }, 'invalid_data'],
    ['a root without groups', { catalog: { character_skin: 'no' } }, 'invalid_data'],
  ])('%s is a failed download with fallback "none"', async (_name, replies, reason) => {
    serve(replies)
    expect(await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 5 })).toBe(false)
    expect(failureLines()).toEqual([['ASSET', 'catalog_load_failed', { asset: 'appearance_catalog', reason_code: reason, fallback: 'none' }]])
    expect(vi.mocked(reportAlert).mock.calls).toEqual([['config:appearance_catalog_load_failed']])
  })

  it('a failed download falls back to the stored record with its own timestamp', async () => {
    await idbPutAppearanceAssetCache({ key: 'appearance_asset_catalog_v1', assets_json_ts: 4, assets_host: HOST, payload: ROOT })
    serve({ pointerStatus: 500 })
    expect(await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 5 })).toBe(true)
    expect(getLoadedAppearanceAssetJsonTs()).toBe(4)
    expect(failureLines()[0]?.[2]).toMatchObject({ fallback: 'cache' })
  })

  it('a failed download with a catalog in memory answers true with fallback "memory"', async () => {
    serve({})
    await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 1 })
    vi.stubGlobal('indexedDB', new IDBFactory())
    serve({ pointerStatus: 503 })
    expect(await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 2 })).toBe(true)
    expect(failureLines()[0]?.[2]).toMatchObject({ fallback: 'memory' })
  })

  it('a hung host is given up after the time limit', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    const calls = serve({ hang: true })
    const result = ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 5 })
    // The database read comes first; the download starts after it.
    while (calls.length === 0) await new Promise((resolve) => setImmediate(resolve))
    await vi.advanceTimersByTimeAsync(9_999)
    expect(failureLines()).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(await result).toBe(false)
    expect(failureLines()[0]?.[2]).toMatchObject({ reason_code: 'timeout' })
  })

  it('without IndexedDB reads and writes are logged and the download still works', async () => {
    vi.stubGlobal('indexedDB', undefined)
    serve({})
    expect(await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 5 })).toBe(true)
    expect(failureLines().map(([, event]) => event)).toEqual(['cache_read_failed', 'cache_write_failed'])
    expect(getAppearanceAssetById(11)).not.toBeNull()
  })

  it('moves a counted legacy record into the database and removes the key', async () => {
    localStorage.setItem(LEGACY_CATALOG_STORAGE_KEY, JSON.stringify({ assets_json_ts: 3, assets_host: HOST, payload: ROOT }))
    const calls = serve({})
    expect(await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 3 })).toBe(true)
    expect(calls).toEqual([])
    expect(localStorage.getItem(LEGACY_CATALOG_STORAGE_KEY)).toBeNull()
    expect(await idbGetAppearanceAssetCache()).toMatchObject({ assets_json_ts: 3 })
  })
})
