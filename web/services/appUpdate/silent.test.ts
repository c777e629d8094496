import { describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { commands, fakeTimersPerTest, harness, setNetwork } from './updateWorld.fake'
import { SILENT_CHECK_INTERVAL_MS, scheduleSilentAppUpdateCheck, setUpdaterAssetsHost, stopSilentAppUpdateCheck } from './silent'
import { createAppUpdateState } from './state'

fakeTimersPerTest()

describe('silent schedule', () => {
  it('checks after the first delay and every 30 minutes while online, announcing a version once', async () => {
    const h = harness()
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, 'https://cdn.example', { triggerSilentCheck: false })
    scheduleSilentAppUpdateCheck(flow, 5000)
    await vi.advanceTimersByTimeAsync(4999)
    expect(commands(h)).not.toContain('check_app_update')
    await vi.advanceTimersByTimeAsync(1)
    expect(commands(h).filter((c) => c === 'open_update_window')).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(SILENT_CHECK_INTERVAL_MS)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(2)
    expect(commands(h).filter((c) => c === 'open_update_window')).toHaveLength(1)
    setNetwork(h, 'offline')
    await vi.advanceTimersByTimeAsync(SILENT_CHECK_INTERVAL_MS)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(2)
    setNetwork(h, 'online')
    await vi.advanceTimersByTimeAsync(0)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(3)
    stopSilentAppUpdateCheck(flow)
    await vi.advanceTimersByTimeAsync(SILENT_CHECK_INTERVAL_MS * 3)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(3)
  })

  it('a new assets host checks at once; the same one again does not', async () => {
    const h = harness()
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, 'https://cdn.example')
    await vi.advanceTimersByTimeAsync(0)
    setUpdaterAssetsHost(flow, 'https://cdn.example/')
    await vi.advanceTimersByTimeAsync(0)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(1)
    setUpdaterAssetsHost(flow, '__local_role_assets__')
    await vi.advanceTimersByTimeAsync(0)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(1)
  })

  it('started inside a scope, stops with it; a schedule started since is left running', async () => {
    const h = harness()
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, 'https://cdn.example', { triggerSilentCheck: false })
    const page = effectScope()
    page.run(() => scheduleSilentAppUpdateCheck(flow, 5000))
    page.stop()
    await vi.advanceTimersByTimeAsync(SILENT_CHECK_INTERVAL_MS)
    expect(commands(h)).not.toContain('check_app_update')
    expect(h.network.watchers).toHaveLength(0)

    const earlier = effectScope()
    earlier.run(() => scheduleSilentAppUpdateCheck(flow, 5000))
    scheduleSilentAppUpdateCheck(flow, 5000)
    earlier.stop()
    await vi.advanceTimersByTimeAsync(5000)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(1)
    // Stopping again, as the page's own cleanup may, is harmless.
    stopSilentAppUpdateCheck(flow)
    stopSilentAppUpdateCheck(flow)
    await vi.advanceTimersByTimeAsync(SILENT_CHECK_INTERVAL_MS)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(1)
  })
})
