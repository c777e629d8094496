import { afterEach, describe, expect, it, vi } from 'vitest'
import type { AxiosAdapter, InternalAxiosRequestConfig } from 'axios'
import { ApiBusinessError } from './apiErrors'
import { Request, unwrapApiData } from './apiClient'
import { configureAuthSession, createLocalLoginStore, resetAuthSession } from './authSession'
import { setErrorTextLookup } from './errcode'
import { setToastPresenter } from './toast/presenter'
import {
  EXPIRY_COOKIE,
  TOKEN_COOKIE,
  TOKEN_RENEW_POLL_INTERVAL_MS,
  createTokenRenewal,
  parseTokenExpireMs,
  type TokenRenewal,
  type TokenRenewalDeps,
} from './tokenRenewal'

const NOW = Date.UTC(2025, 5, 1, 12, 0, 0)
const DAY = 86_400_000
const HOST = 'https://api.example.test/'

interface Written {
  name: string
  value: string
  days: number
}

/** A renewal on a cookie map and a fixed clock; every cookie write is recorded. */
function harness(cookies: Record<string, string>, overrides: Partial<TokenRenewalDeps> = {}) {
  const jar = new Map(Object.entries(cookies))
  const writes: Written[] = []
  const warnings: unknown[][] = []
  const requestRenewal = vi.fn(overrides.requestRenewal ?? (async () => true))
  const renewal = createTokenRenewal({
    getCookie: (name) => jar.get(name) ?? null,
    setCookie: (name, value, days) => {
      writes.push({ name, value, days })
      if (days < 0) jar.delete(name)
      else jar.set(name, value)
    },
    now: () => NOW,
    apiHost: HOST,
    warn: (...args) => warnings.push(args),
    ...overrides,
    requestRenewal,
  })
  return { renewal, jar, writes, warnings, requestRenewal }
}

describe('parseTokenExpireMs', () => {
  it.each([
    [undefined, undefined],
    ['   ', undefined],
    [1_750_000_000, 1_750_000_000_000],
    ['1750000000', 1_750_000_000_000],
    [1_750_000_000_123, 1_750_000_000_123],
    [' 1750000000123 ', 1_750_000_000_123],
    ['2025-06-03T12:00:00Z', Date.UTC(2025, 5, 3, 12)],
    ['not a date', undefined],
    [0, undefined],
    [-5, undefined],
  ])('%j is %s', (value, ms) => {
    expect(parseTokenExpireMs(value)).toBe(ms)
  })
})

describe('when a renewal is due', () => {
  it.each([
    ['no token cookie', {}, false],
    ['token without expiry', { [TOKEN_COOKIE]: 't' }, true],
    ['unreadable expiry', { [TOKEN_COOKIE]: 't', [EXPIRY_COOKIE]: 'soon' }, true],
    ['expiry in 48 h less 1 ms', { [TOKEN_COOKIE]: 't', [EXPIRY_COOKIE]: String(NOW + 2 * DAY - 1) }, true],
    ['expiry in exactly 48 h', { [TOKEN_COOKIE]: 't', [EXPIRY_COOKIE]: String(NOW + 2 * DAY) }, false],
    ['expiry passed', { [TOKEN_COOKIE]: 't', [EXPIRY_COOKIE]: String(Math.floor((NOW - DAY) / 1000)) }, true],
  ])('%s: %s', (_name, cookies, due) => {
    expect(harness(cookies).renewal.shouldRenewToken()).toBe(due)
  })
})

describe('local extension', () => {
  it.each([
    ['ten-digit seconds in the past: from now, in seconds', String(Math.floor((NOW - DAY) / 1000)), String(Math.floor((NOW + 7 * DAY) / 1000))],
    ['milliseconds in the future: from the expiry', String(NOW + DAY), String(NOW + 8 * DAY)],
    ['a date text: in milliseconds', new Date(NOW + 2 * DAY).toUTCString(), String(NOW + 9 * DAY)],
    ['no expiry: from now', undefined, String(NOW + 7 * DAY)],
  ])('%s', (_name, stored, written) => {
    const { renewal, writes } = harness(stored === undefined ? {} : { [EXPIRY_COOKIE]: stored })
    renewal.extendTokenExpireLocally()
    expect(writes).toEqual([{ name: EXPIRY_COOKIE, value: written, days: 7 }])
  })
})

describe('login tokens', () => {
  it('writes the trimmed token and the expiry as given, both for 7 days', () => {
    const { renewal, writes } = harness({})
    renewal.applyAuthTokens({ token: '  abc ', expire_time: 1_750_000_000 })
    expect(writes).toEqual([
      { name: TOKEN_COOKIE, value: 'abc', days: 7 },
      { name: EXPIRY_COOKIE, value: '1750000000', days: 7 },
    ])
  })

  it('skips an empty token and a blank expiry', () => {
    const { renewal, writes } = harness({})
    renewal.applyAuthTokens({ token: ' ', expire_time: '  ' })
    renewal.applyAuthTokens(null)
    expect(writes).toEqual([])
  })

  it('deletes both cookies', () => {
    const { renewal, jar } = harness({ [TOKEN_COOKIE]: 't', [EXPIRY_COOKIE]: '1' })
    renewal.clearAuthTokens()
    expect(jar.size).toBe(0)
  })
})

describe('renewal', () => {
  const due = { [TOKEN_COOKIE]: 'tok', [EXPIRY_COOKIE]: String(Math.floor((NOW + DAY) / 1000)) }

  it('runs once for concurrent callers, extends the expiry and gives the token cookie a fresh week', async () => {
    let finish: (value: unknown) => void = () => {}
    const { renewal, writes, requestRenewal } = harness(due, {
      requestRenewal: () => new Promise((resolve) => (finish = resolve)),
    })
    const calls = [renewal.renewTokenIfNeeded(), renewal.renewTokenIfNeeded(), renewal.renewTokenBeforeRequest('api/frontend/bags/list')]
    expect(requestRenewal).toHaveBeenCalledTimes(1)
    finish(true)
    expect(await Promise.all(calls)).toEqual([true, true, undefined])
    expect(writes).toEqual([
      { name: EXPIRY_COOKIE, value: String(Math.floor((NOW + 8 * DAY) / 1000)), days: 7 },
      { name: TOKEN_COOKIE, value: 'tok', days: 7 },
    ])
    // Not due any more: no second renewal.
    expect(await renewal.renewTokenIfNeeded()).toBe(false)
    expect(requestRenewal).toHaveBeenCalledTimes(1)
  })

  it('starts a new renewal once the last one ended', async () => {
    const { renewal, requestRenewal } = harness(due, { requestRenewal: async () => false })
    expect(await renewal.renewTokenIfNeeded()).toBe(false)
    expect(await renewal.renewTokenIfNeeded()).toBe(false)
    expect(requestRenewal).toHaveBeenCalledTimes(2)
  })

  it('a payload other than true warns and changes nothing', async () => {
    const { renewal, writes, warnings } = harness(due, { requestRenewal: async () => 'true' })
    expect(await renewal.renewTokenIfNeeded()).toBe(false)
    expect(writes).toEqual([])
    expect(warnings).toEqual([['[token] renew-token unexpected data:', 'true']])
  })

  it.each([
    ['a logout in this window', (r: TokenRenewal) => r.clearAuthTokens(), {}],
    ['a logout in another window', (_r: TokenRenewal, jar: Map<string, string>) => jar.clear(), {}],
    [
      'a new login',
      (r: TokenRenewal) => r.applyAuthTokens({ token: 'next', expire_time: '1760000000' }),
      { [TOKEN_COOKIE]: 'next', [EXPIRY_COOKIE]: '1760000000' },
    ],
  ])('after %s during the renewal it writes nothing and answers false', async (_name, meanwhile, left) => {
    let finish: (value: unknown) => void = () => {}
    const { renewal, jar } = harness(due, { requestRenewal: () => new Promise((resolve) => (finish = resolve)) })
    const running = renewal.renewTokenIfNeeded()
    meanwhile(renewal, jar)
    finish(true)
    await expect(running).resolves.toBe(false)
    expect(Object.fromEntries(jar)).toEqual(left)
  })

  it('passes an invalid login on and swallows other failures', async () => {
    const invalid = new ApiBusinessError(10003, 'expired')
    const first = harness(due, { requestRenewal: () => Promise.reject(invalid) })
    await expect(first.renewal.renewTokenIfNeeded()).rejects.toBe(invalid)
    const second = harness(due, { requestRenewal: () => Promise.reject(new ApiBusinessError(1)) })
    await expect(second.renewal.renewTokenIfNeeded()).resolves.toBe(false)
    expect(second.warnings[0]![0]).toBe('[token] renew-token failed')
  })

  it.each([
    ['api/frontend/user/renew-token', 0],
    [`${HOST}api/auth/login`, 0],
    ['api/auth/login?x=1', 0],
    ['api/auth/player/query', 1],
    ['api/frontend/user/me?from=renew-token', 1],
  ])('before a request to %s: %i renewal', async (url, count) => {
    const { renewal, requestRenewal } = harness(due)
    await renewal.renewTokenBeforeRequest(url)
    expect(requestRenewal).toHaveBeenCalledTimes(count)
  })

  it('polls every hour, first one hour after the start, until stopped', async () => {
    vi.useFakeTimers()
    try {
      const { renewal, requestRenewal } = harness({ [TOKEN_COOKIE]: 't' }, { requestRenewal: async () => false })
      renewal.startTokenRenewalPolling()
      renewal.startTokenRenewalPolling()
      await vi.advanceTimersByTimeAsync(TOKEN_RENEW_POLL_INTERVAL_MS - 1)
      expect(requestRenewal).toHaveBeenCalledTimes(0)
      await vi.advanceTimersByTimeAsync(1)
      expect(requestRenewal).toHaveBeenCalledTimes(1)
      await vi.advanceTimersByTimeAsync(TOKEN_RENEW_POLL_INTERVAL_MS)
      expect(requestRenewal).toHaveBeenCalledTimes(2)
      renewal.stopTokenRenewalPolling()
      await vi.advanceTimersByTimeAsync(3 * TOKEN_RENEW_POLL_INTERVAL_MS)
      expect(requestRenewal).toHaveBeenCalledTimes(2)
    } finally {
      vi.useRealTimers()
    }
  })
})

describe('renewal through the client', () => {
  afterEach(() => {
    setToastPresenter(null)
    setErrorTextLookup(null)
    resetAuthSession()
  })

  function wired(replies: Array<{ status: number; data: unknown }>, cookies: Record<string, string>) {
    const sent: InternalAxiosRequestConfig[] = []
    const adapter: AxiosAdapter = async (config) => {
      sent.push(config)
      const reply = replies.shift() ?? { status: 200, data: { code: 0, data: 'ok' } }
      return { ...reply, statusText: '', headers: {}, config }
    }
    let client: Request | null = null
    const { renewal, jar } = harness(cookies, {
      requestRenewal: async () => unwrapApiData(await client!.get('api/frontend/user/renew-token')),
    })
    client = new Request(
      { baseURL: HOST },
      {
        adapter,
        getCookie: (name) => jar.get(name) ?? null,
        beforeRequest: (url) => renewal.renewTokenBeforeRequest(url),
        handleApiCode: (code) => {
          if (code === 10002 || code === 10003) renewal.clearAuthTokens()
        },
        logApiBusinessError: () => {},
        logApiNetworkError: () => {},
        reportAlert: () => {},
      },
    )
    return { client, sent, jar }
  }

  it('renews first when the token has no expiry, then sends the request', async () => {
    const { client, sent, jar } = wired([{ status: 200, data: { code: 0, data: true } }], { [TOKEN_COOKIE]: 'tok' })
    await client.get('api/frontend/user/me')
    expect(sent.map((c) => c.url)).toEqual(['api/frontend/user/renew-token', 'api/frontend/user/me'])
    expect(sent[0]!.headers.Authorization).toBe('Bearer tok')
    expect(jar.get(EXPIRY_COOKIE)).toBe(String(NOW + 7 * DAY))
  })

  it('a renewal refused with 10003 rejects the waiting request with that error, toasted once', async () => {
    const toasts: string[] = []
    setToastPresenter((message) => toasts.push(message))
    setErrorTextLookup((key) => (key === 'code.10003' ? 'Login expired.' : key === 'code.1' ? 'Busy.' : key))
    configureAuthSession({ store: createLocalLoginStore(), emitBus: async () => {}, dispatchPageEvent: () => {} })
    const { client, sent, jar } = wired([{ status: 200, data: { code: 10003, message: 'expired' } }], { [TOKEN_COOKIE]: 'tok' })
    const error = await client.get('api/frontend/bags/list').catch((e: unknown) => e)
    expect(error).toMatchObject({ code: 10003, message: 'expired' })
    const { showApiErrorToast } = await import('./errcode')
    expect(showApiErrorToast(error)).toBe(false)
    expect(toasts).toEqual(['Login expired.[10003]'])
    expect(sent.map((c) => c.url)).toEqual(['api/frontend/user/renew-token'])
    expect(jar.has(TOKEN_COOKIE)).toBe(false)
  })

  it('a renewal with payload false lets the request go', async () => {
    const { client, sent } = wired([{ status: 200, data: { code: 0, data: false } }], { [TOKEN_COOKIE]: 'tok' })
    await expect(client.get('api/frontend/user/me')).resolves.toMatchObject({ code: 0 })
    expect(sent).toHaveLength(2)
  })
})
