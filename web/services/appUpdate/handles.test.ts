import { describe, expect, it } from 'vitest'
import { closed, fakeTimersPerTest, harness, metadata } from './updateWorld.fake'
import { hasCachedUpdate, keepUpdate, takeUpdate, wrapUpdate } from './handles'
import { createAppUpdateState } from './state'

fakeTimersPerTest()

describe('update handles', () => {
  it('installs only what was downloaded; a second download closes the first package; close closes both, once', async () => {
    const h = harness()
    let packages = 20
    const invoke = h.deps.invoke
    h.deps.invoke = async <T,>(command: string, args?: Record<string, unknown>) => {
      const reply = await invoke<T>(command, args)
      return (command === 'plugin:updater|download' ? ++packages : reply) as T
    }
    const flow = createAppUpdateState(h.deps)
    const update = wrapUpdate(flow, metadata())
    await expect(update.install()).rejects.toThrow('the update has not been downloaded')
    expect(await update.download(() => {})).toBe(21)
    expect(await update.download(() => {})).toBe(22)
    expect(closed(h)).toEqual([21])
    await update.install()
    expect(h.calls.at(-1)).toEqual(['plugin:updater|install', { updateRid: 7, bytesRid: 22 }])
    await update.close()
    await update.close()
    expect(closed(h)).toEqual([21, 22, 7])
    await expect(update.install()).rejects.toThrow('the update has not been downloaded')
  })

  it('a close the native side refuses is logged, and the update is closed still', async () => {
    const h = harness()
    const invoke = h.deps.invoke
    h.deps.invoke = async <T,>(command: string, args?: Record<string, unknown>) => {
      if (command === 'plugin:resources|close' && (args as { rid: number }).rid === 9) throw new Error('gone')
      return invoke<T>(command, args)
    }
    const flow = createAppUpdateState(h.deps)
    const update = wrapUpdate(flow, metadata())
    await update.download(() => {})
    await update.close()
    expect(h.deps.logDiagnostic).toHaveBeenCalledWith('resource_close_failed', { reason_code: 'unknown' }, 'warn')
    expect(closed(h)).toEqual([7])
  })

  it('keeping the same update again closes nothing; an attempt takes the kept one out of keeping', async () => {
    const h = harness()
    const flow = createAppUpdateState(h.deps)
    const update = wrapUpdate(flow, metadata())
    keepUpdate(flow, update)
    keepUpdate(flow, update)
    expect(hasCachedUpdate(flow)).toBe(true)
    expect(takeUpdate(flow, update)).toBe(update)
    expect(hasCachedUpdate(flow)).toBe(false)
    keepUpdate(flow, wrapUpdate(flow, { ...metadata(), rid: 8 }))
    takeUpdate(flow, update)
    expect(hasCachedUpdate(flow)).toBe(true)
    keepUpdate(flow, null)
    await Promise.resolve()
    expect(closed(h)).toEqual([8])
  })
})
