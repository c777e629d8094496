import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createBridge, setBridge } from './bridge'
import { createFakeBus, type FakeBus } from './bus.fake'
import {
  answerHandshake,
  listenDisconnectSocketBeforeExit,
  listenFlushClicksBeforeLogout,
  listenPersistClicksBeforeExit,
  requestFlushClicksBeforeLogout,
  requestPersistClicksBeforeExit,
  waitForDoneEvent,
} from './handshakes'
import { quitApp, restartApp } from './quitApp'

let bus: FakeBus

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  bus = createFakeBus()
})

afterEach(() => {
  setBridge(null)
  vi.useRealTimers()
  vi.restoreAllMocks()
})

/** Runs `work` as the window `label` (the modules read the page's bridge when called). */
function as<T>(label: string, work: () => T): T {
  setBridge(createBridge(bus.window(label)))
  return work()
}

/** Tracks whether a promise has settled. */
function watch(promise: Promise<unknown>) {
  const state = { settled: false }
  void promise.then(() => (state.settled = true))
  return state
}

async function settle(ms = 0) {
  await bus.idle()
  if (ms > 0) await vi.advanceTimersByTimeAsync(ms)
  await bus.idle()
}

describe('waiting for the pet window', () => {
  it('ends when the pet window has run its handler, and the answer names the request', async () => {
    const saved: string[] = []
    await as('main', () => listenPersistClicksBeforeExit(() => new Promise<void>((r) => setTimeout(() => (saved.push('saved'), r()), 500))))
    const wait = watch(as('panel', () => requestPersistClicksBeforeExit()))
    await settle(499)
    expect(wait.settled).toBe(false)
    await settle(1)
    expect(wait.settled).toBe(true)
    expect(saved).toEqual(['saved'])
    const [request] = bus.callsTo('plugin:event|emit').filter((c) => c.args.event === 'plim-persist-clicks-before-exit')
    const [done] = bus.callsTo('plugin:event|emit').filter((c) => c.args.event === 'plim-persist-clicks-done')
    expect((request!.args.payload as { requestId: string }).requestId).toMatch(/^\d+-[0-9a-z]+$/)
    expect(done!.args.payload).toEqual(request!.args.payload)
    expect(bus.listenerCount('panel', 'plim-persist-clicks-done')).toBe(0)
  })

  it('ends after its time limit when nobody answers', async () => {
    const wait = watch(as('panel', () => requestFlushClicksBeforeLogout()))
    await settle(4999)
    expect(wait.settled).toBe(false)
    await settle(1)
    expect(wait.settled).toBe(true)
  })

  it('is not ended by a late answer to an earlier request', async () => {
    const delays = [4000, 2500]
    await as('main', () => listenPersistClicksBeforeExit(() => new Promise((r) => setTimeout(r, delays.shift()))))
    const first = watch(as('panel', () => requestPersistClicksBeforeExit()))
    await settle(3000)
    expect(first.settled).toBe(true)
    const second = watch(as('panel', () => requestPersistClicksBeforeExit()))
    // The first request's answer comes at 4000 ms; the second's at 5500 ms.
    await settle(1500)
    expect(bus.callsTo('plugin:event|emit').filter((c) => c.args.event === 'plim-persist-clicks-done')).toHaveLength(1)
    expect(second.settled).toBe(false)
    await settle(1000)
    expect(second.settled).toBe(true)
  })

  it('answers two windows waiting at the same time each with its own done event', async () => {
    await as('main', () => listenFlushClicksBeforeLogout(() => undefined))
    const panel = as('panel', () => requestFlushClicksBeforeLogout())
    const login = as('login', () => requestFlushClicksBeforeLogout())
    await settle()
    await Promise.all([panel, login])
    expect(bus.callsTo('plugin:event|emit').filter((c) => c.args.event === 'plim-flush-clicks-done')).toHaveLength(2)
  })

  it('a failing handler still answers', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await as('main', () =>
      listenFlushClicksBeforeLogout(() => {
        throw new Error('socket gone')
      }),
    )
    const wait = watch(as('panel', () => requestFlushClicksBeforeLogout()))
    await settle()
    expect(wait.settled).toBe(true)
    expect(warn).toHaveBeenCalledWith('[handshake] plim-flush-clicks-before-logout handler failed', expect.any(Error))
  })

  it.each([
    ['listen', 'plugin:event|listen'],
    ['emit', 'plugin:event|emit'],
  ])('a refused %s ends the wait at once', async (_case, command) => {
    bus.setPermission((label, key) => !(label === 'panel' && key === command))
    await as('main', () => listenFlushClicksBeforeLogout(() => undefined))
    const wait = watch(as('panel', () => requestFlushClicksBeforeLogout()))
    await settle()
    expect(wait.settled).toBe(true)
  })

  it('ignores done events without an id or with another id', async () => {
    await as('main', () => answerHandshake('x-request', 'x-done', () => undefined))
    const wait = watch(as('panel', () => waitForDoneEvent('x-request-unanswered', 'x-done', 1000)))
    await settle()
    const sender = createBridge(bus.window('other'))
    await sender.emit('x-done', null)
    await sender.emit('x-done', { requestId: 'someone-else' })
    await settle()
    expect(wait.settled).toBe(false)
    await settle(1000)
    expect(wait.settled).toBe(true)
  })
})

describe('exit and restart', () => {
  it('without a pet window, reach exit_app after 3000 + 2000 ms', async () => {
    bus.handle('exit_app', () => null)
    const quit = as('panel', () => quitApp())
    await settle(2999)
    expect(bus.callsTo('exit_app')).toHaveLength(0)
    await settle(2000)
    expect(bus.callsTo('exit_app')).toHaveLength(0)
    await settle(1)
    expect(bus.callsTo('exit_app')).toHaveLength(1)
    await quit
  })

  it('save the clicks, then drop the room connection, then end', async () => {
    const order: string[] = []
    bus.handle('exit_app', () => void order.push('exit'))
    await as('main', () =>
      Promise.all([
        listenPersistClicksBeforeExit(() => void order.push('persist')),
        listenDisconnectSocketBeforeExit(() => void order.push('disconnect')),
      ]),
    )
    await as('panel', () => quitApp())
    expect(order).toEqual(['persist', 'disconnect', 'exit'])
  })

  it('log a failed exit or restart and stay', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    bus.handle('exit_app', () => {
      throw 'refused'
    })
    bus.handle('plugin:process|restart', () => {
      throw 'no process plugin'
    })
    const quit = as('panel', () => quitApp())
    await settle(5000)
    await quit
    const restart = as('panel', () => restartApp())
    await settle(5000)
    await restart
    expect(error.mock.calls).toEqual([
      ['[quitApp] exit_app failed', 'refused'],
      ['[restartApp] relaunch failed', 'no process plugin'],
    ])
  })
})
