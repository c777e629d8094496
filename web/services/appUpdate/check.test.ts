import { describe, expect, it, vi } from 'vitest'
import { checkForAppUpdate } from './check'
import { MANIFEST_URL, closed, fakeTimersPerTest, harness, numberResources } from './updateWorld.fake'
import { hasCachedUpdate } from './handles'
import { setUpdaterAssetsHost } from './silent'
import { createAppUpdateState } from './state'

fakeTimersPerTest()

describe('checks', () => {
  it('reports none without an assets host, as an error when interactive', async () => {
    const flow = createAppUpdateState(harness().deps)
    expect(await checkForAppUpdate(flow)).toEqual({ kind: 'none', currentVersion: '1.0.4' })
    expect(await checkForAppUpdate(flow, { interactive: true })).toEqual({ kind: 'error', message: 'update_source_not_ready' })
  })

  it('asks check_app_update with the manifest the location file names and keeps the update', async () => {
    const h = harness()
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, ' https://cdn.example// ', { triggerSilentCheck: false })
    const result = await checkForAppUpdate(flow)
    expect(result.kind).toBe('available')
    expect(h.fetched[0]).toMatch(/^https:\/\/cdn\.example\/app\/json-host\/latest-global_host\.json\?v=\d+$/)
    expect(h.calls).toContainEqual(['check_app_update', { endpoint: MANIFEST_URL }])
    expect(hasCachedUpdate(flow)).toBe(true)
  })

  it('a failing location file is a silent none and clears the cached update', async () => {
    const h = harness()
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, 'https://cdn.example', { triggerSilentCheck: false })
    await checkForAppUpdate(flow)
    h.deps.fetch = async () => new Response('{"url":"ftp://x"}')
    expect(await checkForAppUpdate(flow)).toEqual({ kind: 'none', currentVersion: '1.0.4' })
    expect(await checkForAppUpdate(flow, { interactive: true })).toEqual({ kind: 'error', message: 'updater host missing url' })
    expect(hasCachedUpdate(flow)).toBe(false)
  })

  it('closes the update a newer check replaces or no longer offers', async () => {
    const h = harness()
    numberResources(h)
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, 'https://cdn.example', { triggerSilentCheck: false })
    await checkForAppUpdate(flow)
    expect(closed(h)).toEqual([])
    await checkForAppUpdate(flow)
    await vi.advanceTimersByTimeAsync(0)
    expect(closed(h)).toEqual([7])
    h.checkReply = () => null
    await checkForAppUpdate(flow)
    await vi.advanceTimersByTimeAsync(0)
    expect(closed(h)).toEqual([7, 8])
  })
})
