import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { connect } from 'node:net'
import { spawnStandin, standinControl, type StandinProcess } from './standin'
import { useOwnStandin } from './ownStandin'

// The stand-in itself: envelope, CORS, health endpoint and test controls.
const standin = useOwnStandin()

const get = (path: string, init?: RequestInit) => fetch(`${standin.origin}${path}`, init)

describe('service replies', () => {
  it('answers the activity configuration in the envelope with its clock and its own asset host', async () => {
    await standinControl(standin.origin, 'clock', { serverTime: 1_800_000_000_000 })
    const reply = await (await get('/api/common/activity-config')).json()
    expect(reply).toMatchObject({ code: 0, message: 'success', data: { assets_host: standin.origin } })
    expect(reply.request_id).toMatch(/^[0-9a-f]{16}$/)
    expect(reply.data.server_time).toBeGreaterThanOrEqual(1_800_000_000_000)
    expect(reply.data.server_time).toBeLessThan(1_800_000_010_000)
  })

  it('answers an unknown operation with 404 in the envelope', async () => {
    const response = await get('/api/nothing/here')
    expect(response.status).toBe(404)
    expect(await response.json()).toMatchObject({ code: 404, data: null })
  })

  it('serves the failure-counter allow-list and keeps the reports', async () => {
    await standinControl(standin.origin, 'alert-allow-list', { keys: ['api:transport_failed'] })
    const config = await (await get('/pandrel-api/frontend/report/config', { method: 'POST', body: '{}' })).json()
    expect(config).toMatchObject({ code: 0, data: ['api:transport_failed'] })
    await get('/pandrel-api/frontend/report/event-tracking', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ 'api:transport_failed': 2 }),
    })
    expect(await standinControl(standin.origin, 'alert-reports')).toEqual([{ 'api:transport_failed': 2 }])
  })
})

describe('CORS', () => {
  it.each([
    ['app://localhost', true],
    ['http://127.0.0.1:5173', true],
    ['http://localhost:4000', true],
    ['https://evil.example', false],
    ['null', false],
  ])('origin %s is allowed with credentials: %s', async (origin, allowed) => {
    const response = await get('/api/common/activity-config', { headers: { Origin: origin } })
    expect(response.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null)
    expect(response.headers.get('access-control-allow-credentials')).toBe(allowed ? 'true' : null)
  })

  it('answers a preflight with the asked headers and private-network access', async () => {
    const response = await get('/api/frontend/user/me', {
      method: 'OPTIONS',
      headers: {
        Origin: 'app://localhost',
        'Access-Control-Request-Method': 'PUT',
        'Access-Control-Request-Headers': 'authorization,content-type',
        'Access-Control-Request-Private-Network': 'true',
      },
    })
    expect(response.status).toBe(204)
    expect(response.headers.get('access-control-allow-headers')).toBe('authorization,content-type')
    expect(response.headers.get('access-control-allow-methods')).toContain('PUT')
    expect(response.headers.get('access-control-allow-private-network')).toBe('true')
  })
})

describe('test controls', () => {
  const HEALTH = '/api/common/activity-config'

  it('forces a business code, an HTTP status with a body, or a non-JSON body, for a number of requests', async () => {
    await standinControl(standin.origin, 'faults', { path: HEALTH, code: 70006, times: 1 })
    await standinControl(standin.origin, 'faults', { path: HEALTH, httpStatus: 601, json: { 'title-key': 'x' }, times: 1 })
    await standinControl(standin.origin, 'faults', { path: HEALTH, text: '<html>busy</html>', contentType: 'text/html', times: 1 })

    expect(await (await get(HEALTH)).json()).toMatchObject({ code: 70006, data: null })
    const maintenance = await get(HEALTH)
    expect(maintenance.status).toBe(601)
    expect(await maintenance.json()).toEqual({ 'title-key': 'x' })
    const html = await get(HEALTH)
    expect(html.headers.get('content-type')).toBe('text/html')
    expect(await html.text()).toBe('<html>busy</html>')
    expect((await (await get(HEALTH)).json()).code).toBe(0)
  })

  it('drops the connection or never answers', async () => {
    await standinControl(standin.origin, 'faults', { path: HEALTH, drop: true, times: 1 })
    await expect(get(HEALTH)).rejects.toThrow()
    await standinControl(standin.origin, 'faults', { path: HEALTH, hang: true, times: 1 })
    await expect(get(HEALTH, { signal: AbortSignal.timeout(300) })).rejects.toThrow()
    expect((await get(HEALTH)).status).toBe(200)
  })

  it('stalls a body after its headers and first bytes', async () => {
    await standinControl(standin.origin, 'faults', { path: HEALTH, stallBody: true, text: '{"code": 0', times: 1 })
    const response = await get(HEALTH, { signal: AbortSignal.timeout(500) })
    expect(response.status).toBe(200)
    expect(response.headers.get('content-type')).toBe('application/json')
    const reader = response.body!.getReader()
    expect(new TextDecoder().decode((await reader.read()).value)).toBe('{"code": 0')
    await expect(reader.read()).rejects.toThrow()
    expect((await get(HEALTH)).status).toBe(200)
  })

  it('adds latency and logs the requests, controls excluded', async () => {
    await standinControl(standin.origin, 'latency', { path: HEALTH, ms: 250 })
    const started = Date.now()
    await get(`${HEALTH}?v=1`, { headers: { 'pre-release': 'domestic' } })
    expect(Date.now() - started).toBeGreaterThanOrEqual(240)
    const log = await standinControl(standin.origin, 'requests')
    expect(log).toEqual([expect.objectContaining({ method: 'GET', path: HEALTH, query: { v: '1' }, headers: { 'pre-release': 'domestic' } })])
  })

  it('resets faults, latency, clock and the log', async () => {
    await standinControl(standin.origin, 'faults', { path: HEALTH, httpStatus: 500 })
    await standinControl(standin.origin, 'clock', { offsetMs: -86_400_000 })
    await get(HEALTH)
    await standinControl(standin.origin, 'reset', {})
    const reply = await get(HEALTH)
    expect(reply.status).toBe(200)
    expect(Math.abs((await reply.json()).data.server_time - Date.now())).toBeLessThan(5000)
    expect(await standinControl(standin.origin, 'requests')).toHaveLength(1)
  })

  it('refuses a malformed control', async () => {
    const response = await get('/__standin/faults', { method: 'POST', body: '{"code": 1}' })
    expect(response.status).toBe(400)
  })
})

describe('logs', () => {
  /** How many entries each log keeps. */
  const LOG_LIMIT = 5000

  /** Sends requests 0 .. count-1: the first ten one after another, so that their order is known, the rest 50 at a time. */
  async function sendNumbered(count: number, send: (n: number) => Promise<unknown>): Promise<void> {
    for (let n = 0; n < 10; n++) await send(n)
    for (let n = 10; n < count; n += 50) await Promise.all(Array.from({ length: Math.min(50, count - n) }, (_, k) => send(n + k)))
  }

  const expectNewest = (numbers: unknown[]) => {
    expect(numbers).toHaveLength(LOG_LIMIT)
    expect(numbers.slice(0, 5)).toEqual([5, 6, 7, 8, 9])
    expect(new Set(numbers)).toEqual(new Set(Array.from({ length: LOG_LIMIT }, (_, i) => i + 5)))
  }

  // Each request lands in the request log and in the log of its module.
  it.each<[string, (n: number) => Promise<unknown>, string, (entry: never) => number]>([
    [
      'the failure-counter reports',
      (n) => get('/pandrel-api/frontend/report/event-tracking', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ n }) }),
      'alert-reports',
      (entry: { n: number }) => entry.n,
    ],
    ['the dictionary requests', (n) => get(`/app/json-host/dict_host.json?n=${n}`), 'dict-requests', (entry: { query: { n: string } }) => Number(entry.query.n)],
  ])('the request log and %s keep the newest entries, dropping the oldest', async (_log, send, control, numberOf) => {
    await sendNumbered(LOG_LIMIT + 5, send)
    expectNewest(((await standinControl(standin.origin, control)) as never[]).map(numberOf))
    const requests = (await standinControl(standin.origin, 'requests')) as Array<{ query: { n?: string }; body: { n?: number } | null }>
    expectNewest(requests.map((request) => Number(request.body?.n ?? request.query.n)))
  })
})

/** Sends `head` as it is (no client fixes it up) and gives the reply's status, or 0 when the connection ends without one. */
function rawRequest(port: number, head: string): Promise<number> {
  return new Promise((resolve) => {
    let reply = ''
    const socket = connect(port, '127.0.0.1', () => socket.end(head))
    socket.setEncoding('latin1')
    socket.on('data', (chunk) => (reply += chunk))
    socket.on('error', () => {})
    socket.on('close', () => resolve(Number(/^HTTP\/1\.1 (\d{3})/.exec(reply)?.[1] ?? 0)))
  })
}

describe('hostile requests', () => {
  let own: StandinProcess

  beforeAll(async () => {
    own = await spawnStandin()
  })

  afterAll(async () => {
    await own?.stop()
  })

  it.each(['//', '//%zz', 'http://[', '//user@[::1']) ('refuses the request target %j with 400 and keeps serving', async (target) => {
    expect(await rawRequest(own.port, `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`)).toBe(400)
    expect((await fetch(`${own.origin}/__standin/health`)).status).toBe(200)
    expect(own.child.exitCode).toBeNull()
  })

  it.each<[string, Record<string, unknown>]>([
    ['a status below 100', { httpStatus: 99 }],
    ['a status above the HTTP range', { httpStatus: 600 }],
    ['a status Node would write', { httpStatus: 999 }],
    ['a fractional status', { httpStatus: 200.5 }],
    ['a status as text', { httpStatus: '500' }],
    ['a content type with a line break', { contentType: 'text/html\r\nSet-Cookie: x=1', text: 'x' }],
    ['a content type with a bare line feed', { contentType: 'text/html\nX: 1', text: 'x' }],
    ['a body that is no text', { text: 42 }],
  ])('refuses a fault with %s and answers the operation normally afterwards', async (_case, fault) => {
    const health = '/api/common/activity-config'
    const control = await fetch(`${own.origin}/__standin/faults`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ path: health, ...fault }),
    })
    expect(control.status).toBe(400)
    const reply = await fetch(`${own.origin}${health}`)
    expect(reply.status).toBe(200)
    expect((await reply.json()).code).toBe(0)
    expect(own.child.exitCode).toBeNull()
  })
})
