import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  ALERT_REQUEST_TIMEOUT_MS,
  CONFIG_PATH,
  FLUSH_INTERVAL_MS,
  REPORT_PATH,
  createAlertReporter,
  describeErrorEvent,
  describeRejection,
  isEventKey,
} from './alertReport'

const HOST = 'https://api.example.test/'

type Reply = Response | Error | 'hang' | { stall: number }

/** A service whose allow-list and report replies the test scripts; it records the report bodies. */
function service(allowList: Reply, reports: Reply[] = []) {
  const sent: Array<Record<string, number>> = []
  const calls: string[] = []
  const stalled: Array<ReturnType<typeof stalledBody>> = []
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input)
    calls.push(url)
    let reply: Reply
    if (url === `https://api.example.test${CONFIG_PATH}`) {
      expect(init?.body).toBe('{}')
      reply = allowList
    } else {
      expect(url).toBe(`https://api.example.test${REPORT_PATH}`)
      sent.push(JSON.parse(String(init?.body)))
      reply = reports.shift() ?? json({ code: 0 })
    }
    expect(init?.credentials).toBe('include')
    expect(new Headers(init?.headers).get('Content-Type')).toBe('application/json')
    if (reply === 'hang') {
      return new Promise<Response>((_resolve, reject) => {
        init?.signal?.addEventListener('abort', () => reject(new DOMException('The operation was aborted.', 'AbortError')))
      })
    }
    if (reply instanceof Error) throw reply
    if ('stall' in reply) {
      const response = stalledBody(reply.stall, init?.signal)
      stalled.push(response)
      return response.response
    }
    return reply
  })
  return { fetch: fetch as unknown as typeof globalThis.fetch, sent, calls, stalled }
}

/**
 * A reply whose head arrives and whose body starts but never ends. As with a
 * real fetch, aborting the request's signal errors the body; `released` says
 * whether that happened.
 */
function stalledBody(status: number, signal?: AbortSignal | null) {
  const state = { released: false }
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(new TextEncoder().encode('{"code":0,"data":["api:transport_failed"'))
      signal?.addEventListener('abort', () => {
        state.released = true
        controller.error(new DOMException('The operation was aborted.', 'AbortError'))
      })
    },
  })
  return {
    response: new Response(body, { status, headers: { 'Content-Type': 'application/json' } }),
    get released() {
      return state.released
    },
  }
}

function json(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })
}

afterEach(() => {
  vi.useRealTimers()
})

describe('isEventKey', () => {
  it.each([
    ['api:transport_failed', true],
    ['desktop:native_menu_sync_failed', true],
    ['a1-x:b_2', true],
    ['Api:transport_failed', false],
    ['api_transport_failed', false],
    ['api:transport:failed', false],
    ['1api:x', false],
    ['api:', false],
    [42, false],
  ])('%j is %s', (key, valid) => {
    expect(isEventKey(key)).toBe(valid)
  })
})

describe('counting and flushing', () => {
  it('sends the counts made before the allow-list arrived when the list holds their key', async () => {
    const svc = service(json({ code: 0, data: ['api:transport_failed', 'Bad:Key', 7] }))
    const reporter = createAlertReporter({ apiHost: HOST, fetch: svc.fetch })
    for (let i = 0; i < 3; i++) reporter.reportAlert('api:transport_failed')
    await reporter.fetchAllowedEvents()
    await reporter.flushAlertReports()
    expect(svc.sent).toEqual([{ 'api:transport_failed': 3 }])
    expect(reporter.pendingCounts()).toEqual({})
  })

  it('drops counts of keys the allow-list lacks and ignores later ones', async () => {
    const svc = service(json({ code: 0, data: ['network:offline_confirmed'] }))
    const reporter = createAlertReporter({ apiHost: HOST, fetch: svc.fetch })
    reporter.reportAlert('api:transport_failed')
    await reporter.fetchAllowedEvents()
    reporter.reportAlert('api:transport_failed')
    await reporter.flushAlertReports()
    expect(svc.sent).toEqual([])
    expect(reporter.pendingCounts()).toEqual({})
  })

  it('never counts a malformed key', async () => {
    const reporter = createAlertReporter({ apiHost: HOST, fetch: service(json({ code: 0, data: [] })).fetch })
    reporter.reportAlert('API:transport_failed')
    reporter.reportAlert('transport_failed')
    expect(reporter.pendingCounts()).toEqual({})
  })

  it.each<[string, Reply]>([
    ['an HTTP error', json({ code: 0, data: ['api:transport_failed'] }, 500)],
    ['a body that is not JSON', new Response('<html>gateway</html>', { status: 200 })],
    ['the code as text', json({ code: '0', data: ['api:transport_failed'] })],
    ['a data member that is no list', json({ code: 0, data: { 'api:transport_failed': true } })],
    ['a refused connection', new TypeError('Failed to fetch')],
  ])('treats an allow-list failure (%s) as an empty list: no report is ever sent', async (_name, reply) => {
    const svc = service(reply)
    const reporter = createAlertReporter({ apiHost: HOST, fetch: svc.fetch })
    reporter.reportAlert('api:transport_failed')
    await reporter.fetchAllowedEvents()
    expect(reporter.configLoaded).toBe(true)
    reporter.reportAlert('api:transport_failed')
    await reporter.flushAlertReports()
    await reporter.flushAlertReports()
    expect(svc.calls.filter((url) => url.endsWith(REPORT_PATH))).toEqual([])
    expect(reporter.pendingCounts()).toEqual({})
  })

  it('gives up on an allow-list request that never answers', async () => {
    vi.useFakeTimers()
    const svc = service('hang')
    const reporter = createAlertReporter({ apiHost: HOST, fetch: svc.fetch })
    const loading = reporter.fetchAllowedEvents()
    expect(reporter.fetchAllowedEvents()).toBe(loading)
    await vi.advanceTimersByTimeAsync(ALERT_REQUEST_TIMEOUT_MS)
    await loading
    expect(reporter.configLoaded).toBe(true)
    expect(svc.calls).toHaveLength(1)
  })

  it('gives up on an allow-list whose body never ends, within the same time limit', async () => {
    vi.useFakeTimers()
    const svc = service({ stall: 200 })
    const reporter = createAlertReporter({ apiHost: HOST, fetch: svc.fetch })
    let settled = false
    void reporter.fetchAllowedEvents().then(() => {
      settled = true
    })
    reporter.reportAlert('api:transport_failed')
    await vi.advanceTimersByTimeAsync(ALERT_REQUEST_TIMEOUT_MS - 1)
    expect(settled).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(settled).toBe(true)
    expect(reporter.configLoaded).toBe(true)
    // The half-read list counts as no list.
    await reporter.flushAlertReports()
    expect(svc.sent).toEqual([])
    expect(reporter.pendingCounts()).toEqual({})
  })

  it('takes a 2xx report as delivered without waiting for its body, and releases that body', async () => {
    const svc = service(json({ code: 0, data: ['api:transport_failed'] }), [{ stall: 200 }])
    const reporter = createAlertReporter({ apiHost: HOST, fetch: svc.fetch })
    await reporter.fetchAllowedEvents()
    reporter.reportAlert('api:transport_failed')
    await reporter.flushAlertReports()
    expect(svc.sent).toEqual([{ 'api:transport_failed': 1 }])
    expect(reporter.pendingCounts()).toEqual({})
    expect(svc.stalled.map((reply) => reply.released)).toEqual([true])
  })

  it('keeps the counts of a report answered with 500 and sends them grown with the next flush', async () => {
    const svc = service(json({ code: 0, data: ['api:transport_failed', 'toast:delivery_failed'] }), [json({}, 500)])
    const reporter = createAlertReporter({ apiHost: HOST, fetch: svc.fetch })
    await reporter.fetchAllowedEvents()
    reporter.reportAlert('api:transport_failed')
    await reporter.flushAlertReports()
    reporter.reportAlert('toast:delivery_failed')
    reporter.reportAlert('api:transport_failed')
    await reporter.flushAlertReports()
    expect(svc.sent).toEqual([{ 'api:transport_failed': 1 }, { 'api:transport_failed': 2, 'toast:delivery_failed': 1 }])
    expect(reporter.pendingCounts()).toEqual({})
  })

  it('sends a count once when two flushes overlap', async () => {
    const svc = service(json({ code: 0, data: ['api:transport_failed'] }))
    const reporter = createAlertReporter({ apiHost: HOST, fetch: svc.fetch })
    await reporter.fetchAllowedEvents()
    reporter.reportAlert('api:transport_failed')
    await Promise.all([reporter.flushAlertReports(), reporter.flushAlertReports()])
    expect(svc.sent).toEqual([{ 'api:transport_failed': 1 }])
  })

  it('sends nothing while the allow-list is loading', async () => {
    const svc = service('hang')
    const reporter = createAlertReporter({ apiHost: HOST, fetch: svc.fetch })
    void reporter.fetchAllowedEvents()
    reporter.reportAlert('api:transport_failed')
    await reporter.flushAlertReports()
    expect(svc.calls.filter((url) => url.endsWith(REPORT_PATH))).toEqual([])
    expect(reporter.pendingCounts()).toEqual({ 'api:transport_failed': 1 })
  })
})

describe('page set-up', () => {
  function page() {
    return Object.assign(new EventTarget(), { location: { href: 'app://localhost/index.html#/' } }) as unknown as Window
  }

  it('logs and counts uncaught errors and rejections, flushes every 30 s and once at the first page hide', async () => {
    vi.useFakeTimers()
    const svc = service(json({ code: 0, data: ['runtime:unhandled_error', 'runtime:unhandled_rejection'] }))
    const logged: Array<[string, string]> = []
    const target = page()
    const reporter = createAlertReporter({
      apiHost: HOST,
      fetch: svc.fetch,
      target,
      logRuntimeError: (kind, text) => logged.push([kind, text]),
    })
    reporter.initFrontendAlertReporting()
    reporter.initFrontendAlertReporting()
    await vi.advanceTimersByTimeAsync(0)

    const error = new TypeError('x is undefined')
    error.stack = 'TypeError: x is undefined\n    at f (app://localhost/assets/index.js:1:2)'
    target.dispatchEvent(Object.assign(new Event('error'), { error, message: 'Uncaught TypeError' }))
    target.dispatchEvent(Object.assign(new Event('unhandledrejection'), { reason: 'plain text' }))
    expect(logged).toEqual([
      ['unhandled_error', 'TypeError: x is undefined\nTypeError: x is undefined\n    at f (app://localhost/assets/index.js:1:2)'],
      ['unhandled_rejection', 'plain text'],
    ])
    expect(svc.sent).toEqual([])

    await vi.advanceTimersByTimeAsync(FLUSH_INTERVAL_MS)
    expect(svc.sent).toEqual([{ 'runtime:unhandled_error': 1, 'runtime:unhandled_rejection': 1 }])

    target.dispatchEvent(Object.assign(new Event('unhandledrejection'), { reason: 1 }))
    target.dispatchEvent(new Event('pagehide'))
    target.dispatchEvent(Object.assign(new Event('unhandledrejection'), { reason: 2 }))
    target.dispatchEvent(new Event('pagehide'))
    await vi.advanceTimersByTimeAsync(0)
    expect(svc.sent).toEqual([
      { 'runtime:unhandled_error': 1, 'runtime:unhandled_rejection': 1 },
      { 'runtime:unhandled_rejection': 1 },
    ])
    // One allow-list request for both set-up calls.
    expect(svc.calls.filter((url) => url.endsWith(CONFIG_PATH))).toHaveLength(1)
  })

  it('keeps no timer while nothing waits, and flushes on the 30 s beat from set-up', async () => {
    vi.useFakeTimers()
    const svc = service(json({ code: 0, data: ['api:transport_failed'] }), [json({}, 500)])
    const reporter = createAlertReporter({ apiHost: HOST, fetch: svc.fetch, target: page() })
    reporter.initFrontendAlertReporting()
    await vi.advanceTimersByTimeAsync(10_000)
    expect(vi.getTimerCount()).toBe(0)

    reporter.reportAlert('api:transport_failed')
    await vi.advanceTimersByTimeAsync(FLUSH_INTERVAL_MS - 10_000 - 1)
    expect(svc.sent).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    // Refused: the count stays, and so does the beat.
    expect(svc.sent).toEqual([{ 'api:transport_failed': 1 }])
    reporter.reportAlert('api:transport_failed')
    await vi.advanceTimersByTimeAsync(FLUSH_INTERVAL_MS)
    expect(svc.sent).toEqual([{ 'api:transport_failed': 1 }, { 'api:transport_failed': 2 }])
    expect(reporter.pendingCounts()).toEqual({})
    expect(vi.getTimerCount()).toBe(0)
  })

  it('does nothing without a page', () => {
    const svc = service(json({ code: 0, data: [] }))
    createAlertReporter({ apiHost: HOST, fetch: svc.fetch, target: null }).initFrontendAlertReporting()
    expect(svc.calls).toEqual([])
  })
})

describe('runtime error texts', () => {
  it.each([
    [{ error: null, message: '', filename: 'app://localhost/assets/a.js?v=1', lineno: 3, colno: 9 }, 'message=unknown\nsource=/assets/a.js:3:9'],
    [{ error: 'boom', message: 'Script error.', filename: '', lineno: 0, colno: 0 }, 'message=Script error.\nsource=-:0:0'],
  ])('describes an error event without an error object: %j', (event, text) => {
    expect(describeErrorEvent(event as unknown as ErrorEvent, 'app://localhost/index.html')).toBe(text)
  })

  it.each<[string, unknown, string]>([
    ['a record', { name: 'ApiBusinessError', message: 'code 70005', stack: 42 }, 'ApiBusinessError\ncode 70005'],
    ['a bare record', {}, 'Unhandled rejection\n[object Object]'],
    ['a number', 7, '7'],
    ['undefined', undefined, 'undefined'],
    ['a record whose text throws', { message: { toString: () => { throw new Error('x') } } }, '[unavailable]'],
  ])('describes the rejection of %s', (_name, reason, text) => {
    expect(describeRejection(reason)).toBe(text)
  })
})
