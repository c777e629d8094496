import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { HOST, resetCatalogWorld, serve } from './catalogHost.fake'
import { ensureAppearanceAssetCatalog } from './loading'
import { resolveAppearanceAssetFileKey, resolveAppearanceMeta, resolvePetAssetIdFromAppearanceId } from './lookups'

beforeEach(resetCatalogWorld)

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('lookups', () => {
  beforeEach(async () => {
    serve({})
    await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 1 })
  })

  it('maps atlas ids to their assets and finds assets by file key', () => {
    expect(resolvePetAssetIdFromAppearanceId(101)).toBe(11)
    expect(resolvePetAssetIdFromAppearanceId(-1)).toBe(0)
    expect(resolveAppearanceMeta({ assetId: 101, assetType: 'character_skin' })?.asset_id).toBe(11)
    expect(resolveAppearanceMeta({ fileKey: 'ROLE_1503_1001.png' })).toBeNull()
    expect(resolveAppearanceMeta({ fileKey: 'role_1503_1001.PNG', assetType: 'character_skin' })?.asset_id).toBe(11)
    expect(resolveAppearanceMeta({ assetId: '11' })).toBeNull()
    expect(resolveAppearanceAssetFileKey(101)).toBe('role_1503_1001')
  })
})
