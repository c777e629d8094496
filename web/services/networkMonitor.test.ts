import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  HEALTHCHECK_PATH,
  HEALTHCHECK_TIMEOUT_MS,
  NATIVE_NETWORK_STATUS_CHANGED_EVENT,
  createNetworkMonitor,
  networkSnapshot,
  nextRetryDelay,
} from './networkMonitor'

type Health = 'ok' | 'fail' | 'refuse' | 'hang' | { maintenance: unknown }

/** A monitor on fake timers with a scripted health endpoint, browser flag and native event. */
function harness(options: { online?: boolean; random?: number; health?: Health } = {}) {
  let browserOnline = options.online ?? true
  let health: Health = options.health ?? 'ok'
  const target = new EventTarget()
  const probeTimes: number[] = []
  const alerts: string[] = []
  const lines: Array<[string, string, Record<string, unknown>, string]> = []
  const maintenance: unknown[] = []
  let native: ((payload: unknown) => void) | null = null
  let nativeListens = 0
  let nativeReleases = 0
  let settleNativeListen: (() => void) | null = null
  let holdNativeListen = false

  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    expect(String(input)).toBe(`https://api.example.test${HEALTHCHECK_PATH}`)
    expect(init?.cache).toBe('no-store')
    expect(init?.credentials).toBe('omit')
    probeTimes.push(Date.now())
    const reply = health
    if (reply === 'refuse') throw new TypeError('Failed to fetch')
    if (reply === 'hang') {
      return new Promise<Response>((_resolve, reject) => {
        init?.signal?.addEventListener('abort', () => reject(new DOMException('The operation was aborted.', 'AbortError')))
      })
    }
    if (reply === 'ok') return new Response('not even json', { status: 200 })
    if (reply === 'fail') return new Response('{"code":500}', { status: 502 })
    // Responses outside 200..599 cannot be built directly; the monitor reads only status and json().
    return { status: 601, json: async () => reply.maintenance, body: null } as unknown as Response
  })

  const monitor = createNetworkMonitor({
    apiHost: 'https://api.example.test/',
    preRelease: false,
    fetch: fetch as unknown as typeof globalThis.fetch,
    target,
    isBrowserOnline: () => browserOnline,
    listenNative: (event, handler) => {
      expect(event).toBe(NATIVE_NETWORK_STATUS_CHANGED_EVENT)
      nativeListens++
      native = handler
      const release = () => {
        nativeReleases++
        native = null
      }
      if (!holdNativeListen) return Promise.resolve(release)
      return new Promise((resolve) => {
        settleNativeListen = () => resolve(release)
      })
    },
    reportAlert: (key) => alerts.push(key),
    logDiagnostic: (area, event, fields, level) => lines.push([area, event, fields as Record<string, unknown>, level]),
    openMaintenanceNotice: (body) => maintenance.push(body),
    now: () => Date.now(),
    random: () => options.random ?? 0,
  })

  return {
    monitor,
    snapshot: monitor.snapshot,
    fetch,
    probeTimes,
    alerts,
    lines,
    maintenance,
    setHealth: (next: Health) => {
      health = next
    },
    goOffline: () => {
      browserOnline = false
      target.dispatchEvent(new Event('offline'))
    },
    goOnline: () => {
      browserOnline = true
      target.dispatchEvent(new Event('online'))
    },
    nativeChange: (payload: unknown) => native?.(payload),
    holdNativeListen: () => {
      holdNativeListen = true
    },
    releaseNativeListen: () => settleNativeListen?.(),
    nativeCounts: () => ({ listens: nativeListens, releases: nativeReleases }),
    tick: (ms: number) => vi.advanceTimersByTimeAsync(ms),
  }
}

const T0 = 1_700_000_000_000

beforeEach(() => {
  vi.useFakeTimers({ now: T0 })
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('nextRetryDelay', () => {
  it.each([
    [1, 0, 2000],
    [1, 0.999999, 2400],
    [2, 0.5, 4400],
    [3, 0, 8000],
    [4, 0.999999, 18000],
    [5, 0, 30000],
    [9, 0.999999, 36000],
    [0, 0, 2000],
  ])('attempt %i with r=%f waits %i ms', (attempt, r, delay) => {
    expect(nextRetryDelay(attempt, () => r)).toBe(delay)
  })
})

describe('retry schedule', () => {
  it.each([
    [0, [2000, 4000, 8000, 15000, 30000, 30000]],
    [0.5, [2200, 4400, 8800, 16500, 33000, 33000]],
  ])('failures in a row with r=%f probe again after %j', async (random, gaps) => {
    const h = harness({ random, health: 'fail' })
    h.monitor.start()
    await h.tick(0)
    for (const gap of gaps) await h.tick(gap)
    const observed = h.probeTimes.slice(1).map((t, i) => t - h.probeTimes[i]!)
    expect(observed).toEqual(gaps)
    expect(h.snapshot).toMatchObject({ status: 'offline', reason: 'healthcheck', retryAttempt: gaps.length + 1 })
    // One offline spell, counted once.
    expect(h.alerts).toEqual(['network:offline_confirmed'])
  })

  it.each<[string, Health]>([
    ['a 5xx reply', 'fail'],
    ['a refused connection', 'refuse'],
    ['a request that never answers', 'hang'],
  ])('treats %s as offline and turns online when the service answers', async (_name, failure) => {
    const h = harness({ health: failure })
    h.monitor.start()
    await h.tick(0)
    if (failure === 'hang') {
      expect(h.snapshot.status).toBe('reconnecting')
      await h.tick(HEALTHCHECK_TIMEOUT_MS)
    }
    expect(h.snapshot).toMatchObject({ status: 'offline', reason: 'healthcheck', retryAttempt: 1 })
    expect(h.lines).toEqual([['NETWORK', 'offline_confirmed', { source: 'healthcheck', retry_attempt: 1 }, 'warn']])

    h.setHealth('ok')
    await h.tick(2000)
    expect(h.snapshot).toEqual({ status: 'online', retryAttempt: 0, lastConfirmedAt: Date.now() })
    expect(h.lines[1]).toEqual(['NETWORK', 'online_restored', { previous_status: 'reconnecting', retry_attempt: 1 }, 'info'])
  })
})

describe('browser events', () => {
  it('starting offline probes every 3000 ms with a growing attempt count until the browser is online', async () => {
    const h = harness({ online: false })
    h.monitor.start()
    expect(h.snapshot).toMatchObject({ status: 'offline', reason: 'browser', retryAttempt: 1 })
    await h.tick(3000)
    await h.tick(3000)
    expect(h.snapshot.retryAttempt).toBe(3)
    expect(h.fetch).not.toHaveBeenCalled()
    expect(h.lines).toEqual([['NETWORK', 'offline_confirmed', { source: 'browser', retry_attempt: 1 }, 'warn']])

    await h.tick(2500)
    h.goOnline()
    expect(h.snapshot).toMatchObject({ status: 'reconnecting', reason: 'browser' })
    await h.tick(0)
    expect(h.snapshot).toEqual({ status: 'online', retryAttempt: 0, lastConfirmedAt: Date.now() })
    expect(h.lines[1]).toEqual(['NETWORK', 'online_restored', { previous_status: 'reconnecting', retry_attempt: 3 }, 'info'])
  })

  it('coming online right after an offline probe still probes, once the 1000 ms window is over', async () => {
    const h = harness({ online: false })
    h.monitor.start()
    await h.tick(3000)
    await h.tick(200)
    h.goOnline()
    await h.tick(799)
    expect(h.snapshot.status).toBe('reconnecting')
    expect(h.fetch).not.toHaveBeenCalled()
    await h.tick(1)
    expect(h.probeTimes).toEqual([T0 + 4000])
    expect(h.snapshot.status).toBe('online')
  })

  it('an offline event aborts the health request under way and drops its result', async () => {
    const h = harness({ health: 'hang' })
    h.monitor.start()
    await h.tick(0)
    expect(h.snapshot.status).toBe('reconnecting')
    h.setHealth('ok')
    h.goOffline()
    await h.tick(0)
    expect(h.snapshot).toMatchObject({ status: 'offline', reason: 'browser', retryAttempt: 1 })
    expect(h.fetch.mock.calls[0]![1]!.signal!.aborted).toBe(true)
  })
})

describe('maintenance', () => {
  it('a 601 reply requests the maintenance notice with its body and counts as offline', async () => {
    const body = { 'title-key': 'maintenance_notice_title' }
    const h = harness({ health: { maintenance: body } })
    h.monitor.start()
    await h.tick(0)
    expect(h.maintenance).toEqual([body])
    expect(h.snapshot).toMatchObject({ status: 'offline', reason: 'healthcheck', retryAttempt: 1 })
  })
})

describe('transport failures and native changes', () => {
  async function onlineHarness() {
    const h = harness()
    h.monitor.start()
    await h.tick(0)
    expect(h.snapshot.status).toBe('online')
    return h
  }

  it('a transport failure while offline changes nothing', async () => {
    const h = harness({ health: 'fail' })
    h.monitor.start()
    await h.tick(0)
    const before = { ...h.snapshot }
    h.monitor.reportTransportFailure('api')
    await h.tick(0)
    expect({ ...h.snapshot }).toEqual(before)
    expect(h.fetch).toHaveBeenCalledTimes(1)
  })

  it('transport failures within 1000 ms of the last probe collapse into one probe when the window ends', async () => {
    const h = await onlineHarness()
    await h.tick(400)
    h.setHealth('refuse')
    h.monitor.reportTransportFailure('socket')
    h.monitor.reportTransportFailure('api')
    await h.tick(599)
    expect(h.snapshot).toMatchObject({ status: 'degraded', reason: 'api' })
    expect(h.fetch).toHaveBeenCalledTimes(1)
    await h.tick(1)
    expect(h.probeTimes).toEqual([T0, T0 + 1000])
    expect(h.snapshot).toMatchObject({ status: 'offline', reason: 'healthcheck', retryAttempt: 1 })
  })

  it('a transport failure while a health request is under way joins it', async () => {
    const h = await onlineHarness()
    await h.tick(1000)
    h.setHealth('hang')
    h.nativeChange({ internetAccess: false })
    await h.tick(100)
    h.monitor.reportTransportFailure('api')
    expect(h.snapshot).toMatchObject({ status: 'degraded', reason: 'api' })
    await h.tick(HEALTHCHECK_TIMEOUT_MS)
    expect(h.fetch).toHaveBeenCalledTimes(2)
    expect(h.snapshot).toMatchObject({ status: 'offline', reason: 'healthcheck' })
  })

  it('a later transport failure probes at once', async () => {
    const h = await onlineHarness()
    await h.tick(1000)
    h.monitor.reportTransportFailure('api')
    expect(h.snapshot).toMatchObject({ status: 'degraded', reason: 'api' })
    await h.tick(0)
    expect(h.fetch).toHaveBeenCalledTimes(2)
    expect(h.snapshot).toMatchObject({ status: 'online', retryAttempt: 0 })
    expect(h.snapshot.reason).toBeUndefined()
  })

  it.each([
    ['set back an hour long after the last probe: probes at once', 2000, -3_600_000, 0],
    ['set forward an hour within the window: waits for the window to end', 400, 3_600_000, 600],
  ])('the wall clock %s', async (_case, sinceProbe, jump, wait) => {
    const h = await onlineHarness()
    await h.tick(sinceProbe)
    vi.setSystemTime(Date.now() + jump)
    h.monitor.reportTransportFailure('api')
    expect(h.snapshot).toMatchObject({ status: 'degraded', reason: 'api' })
    if (wait > 0) {
      await h.tick(wait - 1)
      expect(h.fetch).toHaveBeenCalledTimes(1)
    }
    await h.tick(wait > 0 ? 1 : 0)
    expect(h.fetch).toHaveBeenCalledTimes(2)
    expect(h.snapshot).toMatchObject({ status: 'online', retryAttempt: 0, lastConfirmedAt: Date.now() })
  })

  it('native access regained while online changes nothing; access lost probes at once', async () => {
    const h = await onlineHarness()
    await h.tick(1500)
    h.nativeChange({ internetAccess: true })
    expect(h.snapshot.status).toBe('online')
    h.setHealth('refuse')
    h.nativeChange({ internetAccess: false })
    expect(h.snapshot.status).toBe('reconnecting')
    await h.tick(0)
    expect(h.fetch).toHaveBeenCalledTimes(2)
    expect(h.snapshot).toMatchObject({ status: 'offline', reason: 'healthcheck' })
    // The same value again is no change.
    await h.tick(1500)
    h.nativeChange({ internetAccess: false })
    expect(h.snapshot.status).toBe('offline')
  })

  it('a native payload without a boolean probes like a change', async () => {
    const h = await onlineHarness()
    await h.tick(1500)
    h.nativeChange('garbage')
    expect(h.snapshot.status).toBe('reconnecting')
    await h.tick(0)
    expect(h.snapshot.status).toBe('online')
  })
})

describe('start and stop', () => {
  it('stopping during a health request drops its result and keeps the snapshot; a restart opens a new spell', async () => {
    const h = harness({ health: 'fail' })
    h.monitor.start()
    await h.tick(0)
    expect(h.alerts).toHaveLength(1)
    h.setHealth('hang')
    await h.tick(2000)
    expect(h.snapshot.status).toBe('reconnecting')
    h.monitor.stop()
    h.setHealth('ok')
    await h.tick(HEALTHCHECK_TIMEOUT_MS)
    expect(h.snapshot).toMatchObject({ status: 'reconnecting', retryAttempt: 1 })
    expect(h.nativeCounts()).toEqual({ listens: 1, releases: 1 })

    h.setHealth('fail')
    h.monitor.start()
    await h.tick(0)
    expect(h.alerts).toEqual(['network:offline_confirmed', 'network:offline_confirmed'])
  })

  it('a second start does nothing; a native subscription that completes after a stop is released', async () => {
    const h = harness()
    h.holdNativeListen()
    h.monitor.start()
    h.monitor.start()
    expect(h.nativeCounts().listens).toBe(1)
    h.monitor.stop()
    h.releaseNativeListen()
    await h.tick(0)
    expect(h.nativeCounts()).toEqual({ listens: 1, releases: 1 })
    expect(h.fetch).not.toHaveBeenCalled()
  })

  it('stays unknown in a window that never starts it', () => {
    expect(networkSnapshot).toEqual({ status: 'unknown', retryAttempt: 0 })
  })
})
