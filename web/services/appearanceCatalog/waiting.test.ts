import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { HOST, resetCatalogWorld, serve } from './catalogHost.fake'
import { ensureAppearanceAssetCatalog } from './loading'
import { appearanceAssetCatalog } from './state'
import { waitForAppearanceAssetCatalog } from './waiting'

beforeEach(resetCatalogWorld)

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('waiting', () => {
  it('an empty but valid root is applied and releases nobody', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    serve({ catalog: { emote: {} } })
    const waiting = waitForAppearanceAssetCatalog(1000)
    expect(await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 5 })).toBe(true)
    expect(appearanceAssetCatalog.value.size).toBe(0)
    await vi.advanceTimersByTimeAsync(1000)
    expect(await waiting).toBe(false)
  })

  it('an apply with entries releases the waiters', async () => {
    serve({})
    const waiting = waitForAppearanceAssetCatalog(60_000)
    await ensureAppearanceAssetCatalog({ assetsHost: HOST, assetsJsonTs: 5 })
    expect(await waiting).toBe(true)
  })
})
