import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { AxiosError, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios'
import { getCookie, setCookie } from '../shell/cookie'
import {
  ApiBusinessError,
  REQUEST_CID_STORAGE_KEY,
  Request,
  generateUUID,
  handleSocketAckCode,
  parseSocketAckCode,
  unwrapApiData,
  type RequestOptions,
} from './apiClient'
import { configureAuthSession, createLocalLoginStore, resetAuthSession } from './authSession'
import { setErrorTextLookup } from './errcode'
import { LOADING_ELEMENT_ID, useLoading } from './loading'
import { setToastPresenter } from './toast/presenter'

const TEXTS: Record<string, string> = {
  'code.1': 'Server is busy. Please try again later.',
  'code.10003': 'Login invalid or expired. Please log in again.',
  'code.70006': 'Chest is on cooldown.',
  'code.80008': 'Room is full.',
}

type Scripted =
  | { status: number; data?: unknown; headers?: Record<string, string> }
  | { throws: unknown }

interface Pending {
  config: InternalAxiosRequestConfig
  answer(reply: Scripted): void
}

/** A client on a scripted adapter; every collaborator records what it was asked. */
function harness(options: { beforeRequest?: (url: string) => Promise<unknown> } = {}) {
  const sent: InternalAxiosRequestConfig[] = []
  const queue: Scripted[] = []
  const held: Pending[] = []
  let hold = false
  const lines: string[] = []
  const alerts: string[] = []
  const maintenance: unknown[] = []
  const transport: string[] = []
  const overlay: string[] = []

  const reply = (config: InternalAxiosRequestConfig, scripted: Scripted) => {
    if ('throws' in scripted) throw scripted.throws
    return {
      status: scripted.status,
      statusText: '',
      data: scripted.data,
      headers: scripted.headers ?? {},
      config,
    }
  }

  const adapter: AxiosAdapter = async (config) => {
    sent.push(config)
    if (hold) {
      return new Promise((resolve, reject) => {
        held.push({
          config,
          answer: (scripted) => {
            try {
              resolve(reply(config, scripted))
            } catch (error) {
              reject(error)
            }
          },
        })
      })
    }
    const scripted = queue.shift() ?? { status: 200, data: { code: 0, data: true } }
    if ('throws' in scripted && scripted.throws instanceof AxiosError) scripted.throws.config = config
    return reply(config, scripted)
  }

  const client = new Request(
    { baseURL: 'https://api.example.test/', timeout: 10_000 },
    {
      adapter,
      beforeRequest: options.beforeRequest ?? (async () => {}),
      loading: () => ({ showLoading: () => overlay.push('show'), hideLoading: () => overlay.push('hide') }),
      logApiNetworkError: (method, url, message) => void lines.push(`${method} ${url} network_error=${String(message)}`),
      logApiBusinessError: (method, url, code, id) => void lines.push(`${method} ${url} code=${String(code)} request_id=${id ?? '-'}`),
      reportAlert: (key) => alerts.push(key),
      openMaintenanceNotice: (body) => maintenance.push(body),
      reportNetworkTransportFailure: (reason) => transport.push(reason),
    },
  )
  return {
    client,
    sent,
    lines,
    alerts,
    maintenance,
    transport,
    overlay,
    held,
    script: (...replies: Scripted[]) => queue.push(...replies),
    holdReplies: () => {
      hold = true
    },
  }
}

let toasts: string[]
let busEvents: string[]

beforeEach(() => {
  toasts = []
  busEvents = []
  setToastPresenter((message) => toasts.push(message))
  setErrorTextLookup((key) => TEXTS[key] ?? key)
  configureAuthSession({
    store: createLocalLoginStore(),
    emitBus: async (event) => void busEvents.push(event),
    dispatchPageEvent: () => {},
  })
  localStorage.clear()
  setCookie('infoToken', 'tok-1', 7)
  setCookie('lastLoginTime', String(Date.now() + 5 * 86_400_000), 7)
})

afterEach(() => {
  setToastPresenter(null)
  setErrorTextLookup(null)
  resetAuthSession()
  setCookie('infoToken', '', -1)
  setCookie('lastLoginTime', '', -1)
})

const timeout = () => new AxiosError('timeout of 10000ms exceeded', 'ECONNABORTED')
const noNetwork = () => new AxiosError('Network Error', 'ERR_NETWORK')

describe('failure treatment', () => {
  interface Row {
    row: string
    reply: Scripted
    lines: string[]
    alerts: string[]
    loggedOut: boolean
    toasts: string[]
    transport: number
    maintenance: number
    rejection: Record<string, unknown>
  }

  const rows: Row[] = [
    {
      row: 'A: maintenance',
      reply: { status: 601, data: { 'title-key': 'notice' } },
      lines: ['GET api/x network_error=HTTP 601'],
      alerts: [],
      loggedOut: false,
      toasts: [],
      transport: 0,
      maintenance: 1,
      rejection: { message: 'HTTP 601', httpStatus: 601 },
    },
    {
      row: 'B: business code',
      reply: { status: 200, data: { code: 70006, message: 'cooldown', request_id: 'r1' }, headers: { 'x-request-id': 'h1' } },
      lines: ['GET api/x code=70006 request_id=r1'],
      alerts: ['api:business_failed'],
      loggedOut: false,
      toasts: ['Chest is on cooldown.[70006:r1]'],
      transport: 0,
      maintenance: 0,
      rejection: { name: 'ApiBusinessError', code: 70006, message: 'cooldown', requestId: 'r1' },
    },
    {
      row: 'B: server system code in a 500 reply, request id from the header',
      reply: { status: 500, data: { code: '99999' }, headers: { 'x-request-id': 'h2' } },
      lines: ['GET api/x code=99999 request_id=h2'],
      alerts: ['api:server_system_failed'],
      loggedOut: false,
      toasts: ['Server is busy. Please try again later.[99999:h2]'],
      transport: 0,
      maintenance: 0,
      rejection: { code: 99999, message: '请求失败', requestId: 'h2' },
    },
    {
      row: 'B: expired login',
      reply: { status: 200, data: { code: 10003, message: 'expired' } },
      lines: ['GET api/x code=10003 request_id=-'],
      alerts: ['api:business_failed'],
      loggedOut: true,
      toasts: ['Login invalid or expired. Please log in again.[10003]'],
      transport: 0,
      maintenance: 0,
      rejection: { code: 10003 },
    },
    {
      row: 'B: silent code',
      reply: { status: 200, data: { code: 1 } },
      lines: ['GET api/x code=1 request_id=-'],
      alerts: ['api:server_system_failed'],
      loggedOut: false,
      toasts: [],
      transport: 0,
      maintenance: 0,
      rejection: { code: 1 },
    },
    {
      row: 'C: 401',
      reply: { status: 401, data: 'unauthorized', headers: { 'x-request-id': 'h3' } },
      lines: [],
      alerts: [],
      loggedOut: true,
      toasts: ['Login invalid or expired. Please log in again.[10003:h3]'],
      transport: 0,
      maintenance: 0,
      rejection: { name: 'ApiBusinessError', code: 10002, message: '请求失败', requestId: 'h3' },
    },
    {
      row: 'C: 403 with a success envelope',
      reply: { status: 403, data: { code: 0 } },
      lines: [],
      alerts: [],
      loggedOut: true,
      toasts: ['Login invalid or expired. Please log in again.[10003]'],
      transport: 0,
      maintenance: 0,
      rejection: { code: 10003 },
    },
    {
      row: 'D: 404',
      reply: { status: 404, data: '<html>nope</html>' },
      lines: ['GET api/x network_error=HTTP 404'],
      alerts: [],
      loggedOut: false,
      toasts: ['Server is busy. Please try again later.[404]'],
      transport: 0,
      maintenance: 0,
      rejection: { name: 'ApiHttpError', message: 'HTTP 404', httpStatus: 404 },
    },
    {
      row: 'D: 502',
      reply: { status: 502, data: '', headers: { 'x-request-id': 'h4' } },
      lines: ['GET api/x network_error=HTTP 502'],
      alerts: ['api:transport_failed'],
      loggedOut: false,
      toasts: ['Server is busy. Please try again later.[502:h4]'],
      transport: 0,
      maintenance: 0,
      rejection: { httpStatus: 502, requestId: 'h4' },
    },
    {
      row: 'E: time-out',
      reply: { throws: timeout() },
      lines: ['GET api/x network_error=timeout of 10000ms exceeded'],
      alerts: ['api:transport_failed'],
      loggedOut: false,
      toasts: [],
      transport: 1,
      maintenance: 0,
      rejection: { code: 'ECONNABORTED' },
    },
    {
      row: 'E: no connection',
      reply: { throws: noNetwork() },
      lines: ['GET api/x network_error=Network Error'],
      alerts: ['api:transport_failed'],
      loggedOut: false,
      toasts: [],
      transport: 1,
      maintenance: 0,
      rejection: { code: 'ERR_NETWORK' },
    },
    {
      row: 'F: other transport failure',
      reply: { throws: new Error('boom') },
      lines: ['GET api/x network_error=boom'],
      alerts: ['api:transport_failed'],
      loggedOut: false,
      toasts: ['Server is busy. Please try again later.'],
      transport: 0,
      maintenance: 0,
      rejection: { message: 'boom' },
    },
    {
      row: 'F: a thrown value that is no error object',
      reply: { throws: { message: 'odd' } },
      lines: ['GET api/x network_error=odd'],
      alerts: ['api:transport_failed'],
      loggedOut: false,
      toasts: ['Server is busy. Please try again later.'],
      transport: 0,
      maintenance: 0,
      rejection: { message: 'odd' },
    },
  ]

  it.each(rows)('$row', async (row) => {
    const h = harness()
    h.script(row.reply)
    const error = await h.client.get('api/x').then(
      () => null,
      (e: unknown) => e,
    )
    expect(error).toBeInstanceOf(Error)
    expect(error).toMatchObject(row.rejection)
    expect(h.lines).toEqual(row.lines)
    expect(h.alerts).toEqual(row.alerts)
    expect(toasts).toEqual(row.toasts)
    expect(h.transport).toHaveLength(row.transport)
    expect(h.maintenance).toHaveLength(row.maintenance)
    expect(getCookie('infoToken') === null).toBe(row.loggedOut)
    expect(busEvents.includes('plim-auth-logout')).toBe(row.loggedOut)
    expect(h.client.lockControllerMap.size).toBe(0)
  })

  it('hands the maintenance body over as it arrived and toasts nothing later either', async () => {
    const h = harness()
    h.script({ status: 601, data: '{"content-key":"k"}' })
    const error = await h.client.post('api/y', {}).catch((e: unknown) => e)
    expect(h.maintenance).toEqual([{ 'content-key': 'k' }])
    const { showApiErrorToast } = await import('./errcode')
    expect(showApiErrorToast(error)).toBe(false)
    expect(toasts).toEqual([])
  })

  it('toasts an error once across layers, and a time-out only when a page asks', async () => {
    const h = harness()
    const { showApiErrorToast } = await import('./errcode')
    h.script({ status: 200, data: { code: 80008 } }, { throws: timeout() })
    const business = await h.client.get('api/a').catch((e: unknown) => e)
    expect(showApiErrorToast(business)).toBe(false)
    const slow = await h.client.get('api/b').catch((e: unknown) => e)
    expect(toasts).toEqual(['Room is full.[80008]'])
    expect(showApiErrorToast(slow)).toBe(true)
    expect(showApiErrorToast(slow)).toBe(false)
    expect(toasts).toEqual(['Room is full.[80008]', 'Server is busy. Please try again later.'])
  })

  it('resolves a 2xx body that is no envelope; unwrapping it fails', async () => {
    const h = harness()
    h.script({ status: 200, data: '<html>portal</html>' })
    const body = await h.client.get('api/html')
    expect(body).toBe('<html>portal</html>')
    expect(() => unwrapApiData(body)).toThrow(expect.objectContaining({ code: -1, message: '响应格式异常' }))
    expect(h.lines).toEqual([])
  })
})

describe('in-flight rule', () => {
  it('refuses a second call to a URL still in flight, silently, and lets the first complete', async () => {
    const h = harness()
    h.holdReplies()
    const first = h.client.get('api/frontend/user/me')
    await vi.waitFor(() => expect(h.held).toHaveLength(1))
    const second = await h.client.get('api/frontend/user/me').catch((e: unknown) => e)
    expect(second).toMatchObject({ code: 1, message: 'api/frontend/user/me The request has not been returned yet' })
    expect(h.sent).toHaveLength(1)
    expect(h.lines).toEqual(['GET api/frontend/user/me network_error=api/frontend/user/me The request has not been returned yet'])
    expect(h.alerts).toEqual(['api:transport_failed'])
    expect(toasts).toEqual([])
    expect(h.client.lockControllerMap.has('api/frontend/user/me')).toBe(true)
    h.held[0]!.answer({ status: 200, data: { code: 0, data: { id: 1 } } })
    await expect(first).resolves.toEqual({ code: 0, data: { id: 1 } })
    expect(h.client.lockControllerMap.size).toBe(0)
  })

  it('keys on the URL text: create and delete of a preset collide, a slash in front does not', async () => {
    const h = harness()
    h.holdReplies()
    const create = h.client.post('api/frontend/presets', { character_asset_id: 1 })
    const list = h.client.get('/api/frontend/presets')
    await vi.waitFor(() => expect(h.held).toHaveLength(2))
    await expect(h.client.delete('api/frontend/presets', { preset_id: 3 })).rejects.toMatchObject({ code: 1 })
    expect(h.sent.map((c) => `${c.method} ${c.url}`)).toEqual(['post api/frontend/presets', 'get /api/frontend/presets'])
    for (const pending of h.held) pending.answer({ status: 200, data: { code: 0, data: [] } })
    await Promise.all([create, list])
  })

  it('keys on the query text a GET appends', async () => {
    const h = harness()
    h.holdReplies()
    void h.client.get('api/q', { page: 1 })
    void h.client.get('api/q', { page: 2 })
    await vi.waitFor(() => expect(h.held).toHaveLength(2))
    expect(h.held.map((p) => p.config.url)).toEqual(['api/q?page=1', 'api/q?page=2'])
    await expect(h.client.get('api/q', { page: 1 })).rejects.toMatchObject({ code: 1 })
    expect([...h.client.lockControllerMap]).toEqual(['api/q?page=1', 'api/q?page=2'])
  })

  it('sends a refused reload call once more, refused again: three lines, one count', async () => {
    const h = harness()
    h.holdReplies()
    void h.client.get('api/common/atlas')
    await vi.waitFor(() => expect(h.held).toHaveLength(1))
    const reload: RequestOptions = { reload: true }
    await expect(h.client.get('api/common/atlas', undefined, reload)).rejects.toMatchObject({ code: 1 })
    expect(h.lines).toHaveLength(3)
    expect(h.alerts).toEqual(['api:transport_failed'])
    expect(h.sent).toHaveLength(1)
  })
})

describe('reload option', () => {
  it('a failed first sending is logged only, and the second sending decides', async () => {
    const h = harness()
    h.script({ status: 502, data: '' }, { status: 200, data: { code: 0, data: { server_time: 1 } } })
    await expect(h.client.get('api/common/activity-config', undefined, { reload: true, loading: true })).resolves.toMatchObject({
      code: 0,
    })
    expect(h.lines).toEqual(['GET api/common/activity-config network_error=HTTP 502'])
    expect(h.alerts).toEqual([])
    expect(toasts).toEqual([])
    expect(h.overlay).toEqual(['show', 'hide', 'show', 'hide'])
    expect(h.sent[0]!.headers['X-ZRT-FRID']).not.toBe(h.sent[1]!.headers['X-ZRT-FRID'])
  })

  it('a second failure gets its full treatment and one more line', async () => {
    const h = harness()
    h.script({ status: 502, data: '' }, { status: 503, data: '' })
    await expect(h.client.get('api/common/atlas', undefined, { reload: true })).rejects.toMatchObject({ httpStatus: 503 })
    expect(h.lines).toEqual([
      'GET api/common/atlas network_error=HTTP 502',
      'GET api/common/atlas network_error=HTTP 503',
      'GET api/common/atlas network_error=HTTP 503',
    ])
    expect(h.alerts).toEqual(['api:transport_failed'])
    expect(toasts).toEqual(['Server is busy. Please try again later.[503]'])
  })

  it.each([
    ['401', { status: 401, data: '' }],
    ['10002', { status: 200, data: { code: 10002 } }],
  ])('an auth failure (%s) is not sent again', async (_name, reply) => {
    const h = harness()
    h.script(reply as Scripted)
    await expect(h.client.get('api/common/atlas', undefined, { reload: true })).rejects.toMatchObject({ code: 10002 })
    expect(h.sent).toHaveLength(1)
  })
})

describe('request headers', () => {
  it('sends the bearer token, the stored client id (empty at first) and a fresh request id', async () => {
    const h = harness()
    h.script(
      { status: 200, data: { code: 0, data: 1 }, headers: { 'x-request-id': 'cid-first' } },
      { status: 200, data: { code: 0, data: 2 }, headers: { 'x-request-id': 'cid-second' } },
    )
    await h.client.get('api/one')
    await h.client.post('api/two', { a: 1 })
    const [first, second] = h.sent
    expect(first!.headers.Authorization).toBe('Bearer tok-1')
    expect(first!.headers['X-ZRT-CID']).toBe('')
    expect(second!.headers['X-ZRT-CID']).toBe('cid-first')
    expect(localStorage.getItem(REQUEST_CID_STORAGE_KEY)).toBe('cid-first')
    expect(first!.headers['X-ZRT-FRID']).toMatch(/^[0-9a-f]{12}4[0-9a-f]{19}$/)
    expect(first!.headers['X-ZRT-FRID']).not.toBe(second!.headers['X-ZRT-FRID'])
    expect(first!.headers['Accept-Language']).toBeUndefined()
    expect(first!.timeout).toBe(10_000)
    expect(JSON.parse(second!.data as string)).toEqual({ a: 1 })
  })

  it('sends no Authorization without the token cookie', async () => {
    setCookie('infoToken', '', -1)
    const h = harness()
    await h.client.get('api/one')
    expect(h.sent[0]!.headers.Authorization).toBeUndefined()
  })

  it('sends the body of a DELETE', async () => {
    const h = harness()
    await h.client.delete('api/frontend/presets', { preset_id: 4 })
    expect(h.sent[0]!.method).toBe('delete')
    expect(JSON.parse(h.sent[0]!.data as string)).toEqual({ preset_id: 4 })
  })

  it('rejects with the renewal failure and sends nothing', async () => {
    const invalid = new ApiBusinessError(10003, 'expired')
    const h = harness({ beforeRequest: () => Promise.reject(invalid) })
    await expect(h.client.get('api/one')).rejects.toBe(invalid)
    expect(h.sent).toHaveLength(0)
    expect(h.lines).toEqual([])
  })
})

describe('loading overlay', () => {
  it('the first flagged request to end removes the overlay, though another still runs', async () => {
    document.body.innerHTML = '<main id="page"></main>'
    const overlay = useLoading()
    const sent: Array<(value: unknown) => void> = []
    const adapter: AxiosAdapter = (config) =>
      new Promise((resolve) => sent.push(() => resolve({ status: 200, statusText: '', data: { code: 0, data: 1 }, headers: {}, config })))
    const client = new Request({ baseURL: 'https://api.example.test/' }, { adapter, loading: () => overlay })
    const a = client.get('api/a', undefined, { loading: true })
    const b = client.get('api/b', undefined, { loading: true })
    await vi.waitFor(() => expect(sent).toHaveLength(2))
    expect(document.body.firstElementChild?.id).toBe(LOADING_ELEMENT_ID)
    expect(document.querySelectorAll(`#${LOADING_ELEMENT_ID}`)).toHaveLength(1)
    sent[0]!(null)
    await a
    expect(document.getElementById(LOADING_ELEMENT_ID)).toBeNull()
    sent[1]!(null)
    await b
  })
})

describe('unwrapping', () => {
  it.each([
    ['data', { code: 0, data: { a: 1 } }, { a: 1 }],
    ['result when data is absent', { code: '200', result: [1] }, [1]],
    ['result when data is null', { code: 0, data: null, result: 'r' }, 'r'],
    ['null under result', { code: 0, data: null, result: null }, null],
  ])('%s', (_name, body, payload) => {
    expect(unwrapApiData(body)).toEqual(payload)
  })

  it.each([
    ['a body without a code', { data: 1 }, -1, '响应格式异常'],
    ['a code that is not numeric', { code: 'ok', data: 1 }, -1, '响应格式异常'],
    ['a success without payload', { code: 0, data: null }, -1, '响应缺少 data'],
    ['a failure code', { code: 80008, message: 'full', request_id: 'r' }, 80008, 'full'],
  ])('%s throws', (_name, body, code, message) => {
    expect(() => unwrapApiData(body)).toThrow(expect.objectContaining({ name: 'ApiBusinessError', code, message }))
  })

  it('logs out when the unwrapped code is an invalid login', () => {
    expect(() => unwrapApiData({ code: '10002' })).toThrow(ApiBusinessError)
    expect(getCookie('infoToken')).toBeNull()
    expect(busEvents).toEqual(['plim-auth-logout'])
  })
})

describe('room-channel acknowledgements', () => {
  it.each([
    [{ c: 0 }, 0],
    [{ c: '200' }, 200],
    [{ c: null }, 0],
    [{ c: '' }, 0],
    [{ c: 'x' }, undefined],
    [{}, undefined],
    ['c=0', undefined],
  ])('code of %j is %s', (ack, code) => {
    expect(parseSocketAckCode(ack)).toBe(code)
  })

  it('a failure code toasts after the current step; an invalid login also logs out', async () => {
    expect(handleSocketAckCode({ c: 80008, message: 'full' })).toBe(false)
    expect(toasts).toEqual([])
    await Promise.resolve()
    expect(toasts).toEqual(['Room is full.[80008]'])
    expect(handleSocketAckCode({ c: 10002 })).toBe(false)
    expect(getCookie('infoToken')).toBeNull()
    await Promise.resolve()
    expect(toasts[1]).toBe('Login invalid or expired. Please log in again.[10003]')
    expect(handleSocketAckCode({ c: 0 })).toBe(true)
    expect(handleSocketAckCode({})).toBe(false)
    await Promise.resolve()
    expect(toasts).toHaveLength(2)
  })
})

it('generateUUID gives 32 hex digits with a 4 in the thirteenth place', () => {
  const ids = new Set(Array.from({ length: 50 }, generateUUID))
  expect(ids.size).toBe(50)
  for (const id of ids) expect(id).toMatch(/^[0-9a-f]{12}4[0-9a-f]{19}$/)
})
