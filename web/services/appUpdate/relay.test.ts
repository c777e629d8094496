import { describe, expect, it, vi } from 'vitest'
import { fakeTimersPerTest, harness } from './updateWorld.fake'
import {
  APP_UPDATE_INSTALL_FAILED_EVENT,
  APP_UPDATE_INSTALL_PROGRESS_EVENT,
  APP_UPDATE_INSTALL_REQUEST_EVENT,
  INSTALL_RELAY_LIMIT_MS,
  bindMainWindowAppUpdateInstaller,
  requestAppUpdateInstall,
} from './relay'
import { setUpdaterAssetsHost } from './silent'
import { createAppUpdateState, type InstallProgress } from './state'

fakeTimersPerTest()

describe('installs in the window main', () => {
  it('another window relays to main and follows its session only; a failure rejects with its message', async () => {
    const h = harness('update')
    const flow = createAppUpdateState(h.deps)
    const progress: InstallProgress[] = []
    const request = requestAppUpdateInstall(flow, (p) => progress.push(p))
    await vi.advanceTimersByTimeAsync(0)
    const [event, payload] = h.emitted[0]!
    expect(event).toBe(APP_UPDATE_INSTALL_REQUEST_EVENT)
    const sessionId = (payload as { sessionId: string }).sessionId
    h.listeners.get(APP_UPDATE_INSTALL_PROGRESS_EVENT)!.forEach((l) => l({ sessionId: 'other', phase: 'downloading', percent: 5 }))
    h.listeners.get(APP_UPDATE_INSTALL_PROGRESS_EVENT)!.forEach((l) => l({ sessionId, phase: 'downloading', percent: 40 }))
    h.listeners.get(APP_UPDATE_INSTALL_FAILED_EVENT)!.forEach((l) => l({ sessionId, message: '' }))
    await expect(request).rejects.toThrow('update_failed_retry')
    expect(progress).toEqual([{ sessionId, phase: 'downloading', percent: 40 }])
    expect(h.listeners.get(APP_UPDATE_INSTALL_PROGRESS_EVENT)).toHaveLength(0)
  })

  it('a relayed request without an answer fails after 600 s', async () => {
    const flow = createAppUpdateState(harness('panel').deps)
    const request = requestAppUpdateInstall(flow)
    const outcome = expect(request).rejects.toThrow('update_install_timeout')
    await vi.advanceTimersByTimeAsync(INSTALL_RELAY_LIMIT_MS)
    await outcome
  })

  it("main's installer serves one request at a time and reports a failure to the requester", async () => {
    const h = harness('main')
    const flow = createAppUpdateState(h.deps)
    h.deps.invoke = async <T,>(command: string) => {
      h.calls.push([command, undefined])
      if (command === 'plugin:app|version') return '1.0.4' as T
      throw new Error('boom')
    }
    await bindMainWindowAppUpdateInstaller(flow)
    setUpdaterAssetsHost(flow, 'https://cdn.example', { triggerSilentCheck: false })
    const listener = h.listeners.get(APP_UPDATE_INSTALL_REQUEST_EVENT)![0]!
    listener({ sessionId: 's1' })
    listener({ sessionId: 's2' })
    await vi.advanceTimersByTimeAsync(0)
    expect(h.emitted.filter(([e]) => e === APP_UPDATE_INSTALL_FAILED_EVENT)).toEqual([
      // On the install road a failed check is the error it is, not "nothing newer".
      [APP_UPDATE_INSTALL_FAILED_EVENT, { sessionId: 's1', message: 'boom' }],
    ])
  })
})
