// The two token cookies and their renewal. The service's token expires on its
// own clock; the client keeps a copy of that expiry in `lastLoginTime`, asks for
// a renewal when less than 48 h are left, and mirrors the 7-day extension the
// service grants. A renewal also gives the token cookie a fresh 7-day life, so
// that a user who keeps the program running is not logged out after a week.

import { getCookie, setCookie } from '../shell/cookie'
import { ApiHost } from '../shell/buildConstants'
import { INVALID_LOGIN_CODES } from './apiErrors'
import { parseApiErrorCode } from './errcode'

export const TOKEN_COOKIE = 'infoToken'
export const EXPIRY_COOKIE = 'lastLoginTime'
export const TOKEN_COOKIE_DAYS = 7
export const TOKEN_RENEW_THRESHOLD_MS = 2880 * 60_000
export const TOKEN_RENEW_POLL_INTERVAL_MS = 3_600_000
/** Requests that never wait for a renewal: the renewal itself and the login. */
export const AUTH_SKIP_RENEW_PATHS: readonly string[] = ['renew-token', 'api/auth/login']

const DAY_MS = 86_400_000
/** Below this a numeric expiry is in seconds. */
const MILLISECOND_EXPIRY_FLOOR = 1e12

/** {token, expire_time} of a login reply. */
export interface AuthTokenData {
  token?: unknown
  expire_time?: unknown
}

/** An expiry in seconds, milliseconds or as a date text, in milliseconds; undefined when unknown. */
export function parseTokenExpireMs(value: unknown): number | undefined {
  if (value === null || value === undefined) return undefined
  if (typeof value === 'number') {
    if (!Number.isFinite(value) || value <= 0) return undefined
    return value < MILLISECOND_EXPIRY_FLOOR ? value * 1000 : value
  }
  if (typeof value !== 'string') return undefined
  const text = value.trim()
  if (text === '') return undefined
  if (/^\d+(\.\d+)?$/.test(text)) return parseTokenExpireMs(Number(text))
  const date = Date.parse(text)
  return Number.isFinite(date) ? date : undefined
}

export interface TokenRenewalDeps {
  getCookie(name: string): string | null
  setCookie(name: string, value: string, days: number): void
  now(): number
  apiHost: string
  /** Sends the renew-token operation; resolves with its unwrapped payload. */
  requestRenewal(): Promise<unknown>
  warn(...args: unknown[]): void
}

/**
 * The login the token cookie holds at one moment. A step that waits checks,
 * before it writes, that its login is still the current one: no logout or new
 * login in this window since (the generation), and the same token in the
 * cookie, which a logout or login of another window changes.
 */
export interface LoginTicket {
  readonly generation: number
  readonly token: string | null
}

export interface TokenRenewal {
  currentLoginTicket(): LoginTicket
  isLoginCurrent(ticket: LoginTicket): boolean
  getTokenRemainingMs(): number | undefined
  shouldRenewToken(): boolean
  applyAuthTokens(data: AuthTokenData | null | undefined): void
  extendTokenExpireLocally(days?: number): void
  clearAuthTokens(): void
  /** True when renewed; false when not due or failed harmlessly; rejects for an invalid login. */
  renewTokenIfNeeded(): Promise<boolean>
  /** The check every request makes before it is sent. */
  renewTokenBeforeRequest(url: string): Promise<void>
  startTokenRenewalPolling(): void
  stopTokenRenewalPolling(): void
}

let renewalRequest: (() => Promise<unknown>) | null = null

/** Names the renew-token operation of the page (the endpoints module does this when it loads). */
export function setTokenRenewalRequest(request: (() => Promise<unknown>) | null): void {
  renewalRequest = request
}

function defaultDeps(): TokenRenewalDeps {
  return {
    getCookie: (name) => getCookie(name),
    setCookie: (name, value, days) => setCookie(name, value, days),
    now: () => Date.now(),
    apiHost: ApiHost,
    requestRenewal: () =>
      renewalRequest ? renewalRequest() : Promise.reject(new Error('token renewal: no renew-token operation')),
    warn: (...args) => console.warn(...args),
  }
}

export function createTokenRenewal(overrides: Partial<TokenRenewalDeps> = {}): TokenRenewal {
  const deps: TokenRenewalDeps = { ...defaultDeps(), ...overrides }
  let running: Promise<boolean> | null = null
  let poll: ReturnType<typeof setInterval> | null = null
  // Advanced whenever a login writes the token cookies or they are cleared.
  let generation = 0

  const currentLoginTicket = (): LoginTicket => ({ generation, token: deps.getCookie(TOKEN_COOKIE) })
  const isLoginCurrent = (ticket: LoginTicket) =>
    ticket.generation === generation && ticket.token === deps.getCookie(TOKEN_COOKIE)

  const getTokenRemainingMs = () => {
    const expiry = parseTokenExpireMs(deps.getCookie(EXPIRY_COOKIE))
    return expiry === undefined ? undefined : expiry - deps.now()
  }

  const shouldRenewToken = () => {
    if (!deps.getCookie(TOKEN_COOKIE)) return false
    const remaining = getTokenRemainingMs()
    return remaining === undefined || remaining < TOKEN_RENEW_THRESHOLD_MS
  }

  const applyAuthTokens = (data: AuthTokenData | null | undefined) => {
    if (!data || typeof data !== 'object') return
    const token = data.token === undefined || data.token === null ? '' : String(data.token).trim()
    if (token !== '') {
      generation++
      deps.setCookie(TOKEN_COOKIE, token, TOKEN_COOKIE_DAYS)
    }
    const expiry = data.expire_time
    if (expiry !== undefined && expiry !== null && String(expiry).trim() !== '') {
      deps.setCookie(EXPIRY_COOKIE, String(expiry), TOKEN_COOKIE_DAYS)
    }
  }

  const extendTokenExpireLocally = (days: number = TOKEN_COOKIE_DAYS) => {
    const stored = deps.getCookie(EXPIRY_COOKIE)
    const known = parseTokenExpireMs(stored)
    const now = deps.now()
    const base = known !== undefined && known > now ? known : now
    const next = base + days * DAY_MS
    // Written back in the unit the service used: ten digits are seconds.
    const inSeconds = stored !== null && /^\d{10}$/.test(stored.trim())
    deps.setCookie(EXPIRY_COOKIE, inSeconds ? String(Math.floor(next / 1000)) : String(next), TOKEN_COOKIE_DAYS)
  }

  const clearAuthTokens = () => {
    generation++
    deps.setCookie(TOKEN_COOKIE, '', -1)
    deps.setCookie(EXPIRY_COOKIE, '', -1)
  }

  const renew = async (): Promise<boolean> => {
    const ticket = currentLoginTicket()
    try {
      const payload = await deps.requestRenewal()
      if (payload !== true) {
        deps.warn('[token] renew-token unexpected data:', payload)
        return false
      }
      // A login that ended or was replaced meanwhile is not kept alive: no orphan expiry cookie.
      if (ticket.token === null || !isLoginCurrent(ticket)) return false
      extendTokenExpireLocally(TOKEN_COOKIE_DAYS)
      deps.setCookie(TOKEN_COOKIE, ticket.token, TOKEN_COOKIE_DAYS)
      return true
    } catch (error) {
      deps.warn('[token] renew-token failed', error)
      const code = parseApiErrorCode(error)
      if (code !== undefined && INVALID_LOGIN_CODES.has(code)) throw error
      return false
    }
  }

  const renewTokenIfNeeded = (): Promise<boolean> => {
    if (!shouldRenewToken()) return Promise.resolve(false)
    if (running) return running
    const current = renew()
    running = current
    const done = () => {
      if (running === current) running = null
    }
    current.then(done, done)
    return current
  }

  const renewTokenBeforeRequest = async (url: string) => {
    if (!deps.getCookie(TOKEN_COOKIE)) return
    const path = url.replace(deps.apiHost, '').split('?', 1)[0] ?? ''
    if (AUTH_SKIP_RENEW_PATHS.some((skip) => path.includes(skip))) return
    await renewTokenIfNeeded()
  }

  return {
    currentLoginTicket,
    isLoginCurrent,
    getTokenRemainingMs,
    shouldRenewToken,
    applyAuthTokens,
    extendTokenExpireLocally,
    clearAuthTokens,
    renewTokenIfNeeded,
    renewTokenBeforeRequest,
    startTokenRenewalPolling() {
      if (poll !== null) return
      poll = setInterval(() => {
        renewTokenIfNeeded().catch(() => {})
      }, TOKEN_RENEW_POLL_INTERVAL_MS)
    },
    stopTokenRenewalPolling() {
      if (poll === null) return
      clearInterval(poll)
      poll = null
    },
  }
}

const pageRenewal = createTokenRenewal()

export const currentLoginTicket = (): LoginTicket => pageRenewal.currentLoginTicket()
export const isLoginCurrent = (ticket: LoginTicket): boolean => pageRenewal.isLoginCurrent(ticket)
export const getTokenRemainingMs = (): number | undefined => pageRenewal.getTokenRemainingMs()
export const shouldRenewToken = (): boolean => pageRenewal.shouldRenewToken()
export const applyAuthTokens = (data: AuthTokenData | null | undefined): void => pageRenewal.applyAuthTokens(data)
export const extendTokenExpireLocally = (days?: number): void => pageRenewal.extendTokenExpireLocally(days)
export const clearAuthTokens = (): void => pageRenewal.clearAuthTokens()
export const renewTokenIfNeeded = (): Promise<boolean> => pageRenewal.renewTokenIfNeeded()
export const renewTokenBeforeRequest = (url: string): Promise<void> => pageRenewal.renewTokenBeforeRequest(url)
export const startTokenRenewalPolling = (): void => pageRenewal.startTokenRenewalPolling()
export const stopTokenRenewalPolling = (): void => pageRenewal.stopTokenRenewalPolling()
