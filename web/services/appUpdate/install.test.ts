import { describe, expect, it, vi } from 'vitest'
import { checkForAppUpdate } from './check'
import { closed, commands, fakeTimersPerTest, harness, numberResources } from './updateWorld.fake'
import { hasCachedUpdate } from './handles'
import { downloadAndInstallAppUpdate } from './install'
import { requestAppUpdateInstall } from './relay'
import { setUpdaterAssetsHost } from './silent'
import { createAppUpdateState } from './state'

fakeTimersPerTest()

describe('install', () => {
  it('each failed install closes its package and its update before it reports, and every retry checks anew', async () => {
    const h = harness()
    numberResources(h)
    const invoke = h.deps.invoke
    h.deps.invoke = async <T,>(command: string, args?: Record<string, unknown>) => {
      if (command === 'plugin:updater|install') {
        h.calls.push([command, args])
        throw new Error('Exec format error')
      }
      return invoke<T>(command, args)
    }
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, 'https://cdn.example', { triggerSilentCheck: false })
    for (const attempt of [0, 1, 2]) {
      await expect(requestAppUpdateInstall(flow)).rejects.toThrow('Exec format error')
      expect(closed(h).slice(-2)).toEqual([107 + attempt, 7 + attempt])
    }
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(3)
    expect(closed(h)).toHaveLength(6)
  })

  it('an attempt keeps its update while a check that ends meanwhile replaces the kept one', async () => {
    const h = harness()
    numberResources(h)
    let failDownload: (error: Error) => void = () => {}
    const invoke = h.deps.invoke
    h.deps.invoke = async <T,>(command: string, args?: Record<string, unknown>) => {
      if (command === 'plugin:updater|download') {
        h.calls.push([command, args])
        return new Promise<T>((_resolve, reject) => (failDownload = reject))
      }
      return invoke<T>(command, args)
    }
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, 'https://cdn.example', { triggerSilentCheck: false })
    await checkForAppUpdate(flow)
    const attempt = requestAppUpdateInstall(flow)
    const outcome = expect(attempt).rejects.toThrow('no data for 60 s')
    await vi.advanceTimersByTimeAsync(0)
    await checkForAppUpdate(flow)
    await checkForAppUpdate(flow)
    await vi.advanceTimersByTimeAsync(0)
    expect(closed(h)).toEqual([8])
    failDownload(new Error('no data for 60 s'))
    await outcome
    expect(closed(h)).toEqual([8, 7])
    expect(hasCachedUpdate(flow)).toBe(true)
  })

  it('a refused download drops the cached update so that the retry checks again', async () => {
    const h = harness()
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, 'https://cdn.example', { triggerSilentCheck: false })
    await checkForAppUpdate(flow)
    const invoke = h.deps.invoke
    h.deps.invoke = async <T,>(command: string, args?: Record<string, unknown>) => {
      if (command === 'plugin:updater|download') throw new Error('The signature verification failed')
      return invoke<T>(command, args)
    }
    await expect(requestAppUpdateInstall(flow)).rejects.toThrow('The signature verification failed')
    expect(hasCachedUpdate(flow)).toBe(false)
    h.deps.invoke = invoke
    const checksBefore = commands(h).filter((c) => c === 'check_app_update').length
    await requestAppUpdateInstall(flow)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(checksBefore + 1)
  })

  it.each<[string, string | null, string]>([
    ['no manifest address yet', null, 'update_source_not_ready'],
    ['a location file answered with HTTP 500', 'https://cdn.example', 'updater host HTTP 500'],
  ])('a fresh check on the install road with %s fails with its error', async (_case, host, message) => {
    const h = harness()
    const flow = createAppUpdateState(h.deps)
    if (host) setUpdaterAssetsHost(flow, host, { triggerSilentCheck: false })
    h.deps.fetch = async () => new Response('{}', { status: 500 })
    await expect(downloadAndInstallAppUpdate(flow)).rejects.toThrow(message)
    expect(commands(h)).not.toContain('plugin:updater|download')
  })
})
