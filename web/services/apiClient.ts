// The page's HTTP client of the REST service. It adds the identification
// headers and the bearer token, refuses a second request to a URL still in
// flight, waits for a due token renewal, and gives every failure one uniform
// treatment: a log line, a counter, a logout when the login is no longer
// valid, at most one toast, the maintenance notice, and a word to the network
// monitor when the network itself failed.

import axios, { type AxiosAdapter, type AxiosInstance, type AxiosResponse, type Method } from 'axios'
import { getCookie } from '../shell/cookie'
import { openMaintenanceNotice } from '../shell/maintenanceNotice'
import { reportAlert } from './alertReport'
import {
  ApiBusinessError,
  ApiHttpError,
  ApiInFlightError,
  INVALID_LOGIN_CODES,
  MAINTENANCE_HTTP_STATUS,
  isApiSuccess,
  isServerSystemErrorCode,
  parseApiEnvelope,
  readNumericCode,
  unwrapEnvelope,
} from './apiErrors'
import { logApiBusinessError, logApiNetworkError } from './appLog'
import { logoutAccount } from './authSession'
import { isNetworkApiError, showApiErrorToast } from './errcode'
import { useLoading, type LoadingOverlay } from './loading'
import { reportNetworkTransportFailure } from './networkMonitor'
import { TOKEN_COOKIE, clearAuthTokens } from './tokenRenewal'

export {
  API_AUTH_SUCCESS_CODE,
  API_SUCCESS_CODE,
  ApiBusinessError,
  ApiHttpError,
  ApiInFlightError,
  KNOWN_BUSINESS_ERROR_CODE_RANGES,
  isApiSuccess,
  isKnownBusinessErrorCode,
  isServerSystemErrorCode,
  parseApiEnvelope,
} from './apiErrors'

export const REQUEST_TIMEOUT_MS = 10_000
/** Local-storage key of the client id the service gave on its first reply. */
export const REQUEST_CID_STORAGE_KEY = 'FENDRAL_DWP_REQ_CID'

/** The reply body of the service. */
export interface ApiEnvelope<T = unknown> {
  code: number | string
  message?: string
  request_id?: string
  data?: T
  result?: T
}

export interface RequestOptions {
  /** Show the loading overlay while the request runs. */
  loading?: boolean
  /** Send the request once more after a failure. */
  reload?: boolean
}

type Params = Record<string, string | number | boolean>

/** 32 lower-case hexadecimal digits from the cryptographic source; the 13th is always 4. */
export function generateUUID(): string {
  const bytes = new Uint8Array(16)
  globalThis.crypto.getRandomValues(bytes)
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')
  return `${hex.slice(0, 12)}4${hex.slice(13)}`
}

/** For 10002 and 10003: drops the token cookies and starts the logout; other codes do nothing. */
export function handleApiCode(code: unknown): void {
  const value = readNumericCode(code)
  if (value === undefined || !INVALID_LOGIN_CODES.has(value)) return
  clearAuthTokens()
  try {
    logoutAccount()
  } catch (error) {
    console.warn('[api] logout failed', error)
  }
}

export function reportApiBusinessFailure(code: unknown): void {
  reportAlert(isServerSystemErrorCode(code) ? 'api:server_system_failed' : 'api:business_failed')
}

/** The payload of a resolved body; throws ApiBusinessError (-1 for a malformed or empty reply). */
export function unwrapApiData<T = unknown>(body: unknown): T {
  return unwrapEnvelope<T>(body, handleApiCode)
}

/** The code of a room-channel acknowledgement {c}; null and "" read as 0. */
export function parseSocketAckCode(ack: unknown): number | undefined {
  if (typeof ack !== 'object' || ack === null) return undefined
  const raw = (ack as Record<string, unknown>).c
  if (raw === null || raw === '') return 0
  const value = typeof raw === 'number' ? raw : typeof raw === 'string' ? Number(raw.trim()) : NaN
  return Number.isFinite(value) ? value : undefined
}

/** True for a success acknowledgement; a failure code logs out (invalid login) and toasts once. */
export function handleSocketAckCode(ack: unknown): boolean {
  const code = parseSocketAckCode(ack)
  if (code === undefined) return false
  if (isApiSuccess(code)) return true
  handleApiCode(code)
  const fields = ack as Record<string, unknown>
  const error = new ApiBusinessError(
    code,
    typeof fields.message === 'string' ? fields.message : undefined,
    typeof fields.request_id === 'string' ? fields.request_id : undefined,
  )
  queueMicrotask(() => showApiErrorToast(error))
  return false
}

export interface RequestDeps {
  /** The HTTP adapter (tests); the library's own by default. */
  adapter?: AxiosAdapter
  getCookie(name: string): string | null
  storage(): Pick<Storage, 'getItem' | 'setItem'> | null
  /** The token renewal check; its rejection rejects the call before anything is sent. */
  beforeRequest(url: string): Promise<unknown>
  loading(): LoadingOverlay
  generateUUID(): string
  logApiNetworkError(method: string, url: string, message: unknown): unknown
  logApiBusinessError(method: string, url: string, code: unknown, requestId?: string | null): unknown
  reportAlert(key: string): void
  showApiErrorToast(err: unknown): boolean
  openMaintenanceNotice(body: unknown): void
  reportNetworkTransportFailure(reason: string): void
  handleApiCode(code: number): void
}

function pageStorage(): Pick<Storage, 'getItem' | 'setItem'> | null {
  try {
    return globalThis.localStorage ?? null
  } catch {
    return null
  }
}

let pageOverlay: LoadingOverlay | null = null

function defaultDeps(): RequestDeps {
  return {
    getCookie: (name) => getCookie(name),
    storage: pageStorage,
    beforeRequest: async () => {},
    loading: () => (pageOverlay ??= useLoading()),
    generateUUID,
    logApiNetworkError,
    logApiBusinessError,
    reportAlert,
    showApiErrorToast,
    openMaintenanceNotice,
    reportNetworkTransportFailure,
    handleApiCode,
  }
}

interface Sending {
  method: Method
  url: string
  data?: unknown
  options: RequestOptions
  headers: Record<string, string>
  retry: boolean
}

/** What went wrong with one sending, before its treatment. */
type Failure =
  | { kind: 'reply'; response: AxiosResponse }
  | { kind: 'noReply'; error: unknown }
  | { kind: 'refused'; error: ApiInFlightError }

function headerText(response: AxiosResponse | undefined, name: string): string | undefined {
  const value: unknown = response?.headers?.[name]
  return typeof value === 'string' && value !== '' ? value : undefined
}

function messageOf(error: unknown): string {
  if (typeof error === 'object' && error !== null && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message
  }
  return String(error)
}

function asError(value: unknown): Error {
  if (value instanceof Error) return value
  const message =
    typeof value === 'object' && value !== null && typeof (value as { message?: unknown }).message === 'string'
      ? (value as { message: string }).message
      : 'Request failed'
  return new Error(message)
}

export class Request {
  /** URLs of this page's requests awaiting their reply, exactly as the operations passed them. */
  readonly lockControllerMap = new Set<string>()
  private readonly http: AxiosInstance
  private readonly deps: RequestDeps

  constructor(config: { baseURL: string; timeout?: number }, deps: Partial<RequestDeps> = {}) {
    this.deps = { ...defaultDeps(), ...deps }
    this.http = axios.create({
      baseURL: config.baseURL,
      timeout: config.timeout ?? REQUEST_TIMEOUT_MS,
      // Every status reaches the treatment below; the library only reports missing replies.
      validateStatus: () => true,
      adapter: this.deps.adapter,
    })
  }

  get<T = ApiEnvelope>(url: string, params?: Params, options: RequestOptions = {}): Promise<T> {
    const entries = params ? Object.entries(params) : []
    const full = entries.length > 0 ? `${url}?${entries.map(([k, v]) => `${k}=${v}`).join('&')}` : url
    return this.request<T>('GET', full, undefined, options)
  }

  post<T = ApiEnvelope>(url: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('POST', url, body, options)
  }

  put<T = ApiEnvelope>(url: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('PUT', url, body, options)
  }

  delete<T = ApiEnvelope>(url: string, body?: unknown, options: RequestOptions = {}): Promise<T> {
    return this.request<T>('DELETE', url, body, options)
  }

  private async request<T>(method: Method, url: string, data: unknown, options: RequestOptions): Promise<T> {
    await this.deps.beforeRequest(url)
    const headers: Record<string, string> = {}
    const token = this.deps.getCookie(TOKEN_COOKIE)
    if (token) headers.Authorization = `Bearer ${token}`
    return (await this.send({ method, url, data, options, headers, retry: false })) as T
  }

  private storedCid(): string {
    try {
      return this.deps.storage()?.getItem(REQUEST_CID_STORAGE_KEY) ?? ''
    } catch {
      return ''
    }
  }

  private rememberCid(response: AxiosResponse): void {
    const id = headerText(response, 'x-request-id')
    if (!id) return
    try {
      const storage = this.deps.storage()
      if (storage && !storage.getItem(REQUEST_CID_STORAGE_KEY)) storage.setItem(REQUEST_CID_STORAGE_KEY, id)
    } catch {
      // Without storage the next request sends an empty client id again.
    }
  }

  private async send(sending: Sending): Promise<unknown> {
    const { url, options } = sending
    if (options.loading) this.deps.loading().showLoading()
    const headers = {
      ...sending.headers,
      'X-ZRT-CID': this.storedCid(),
      'X-ZRT-FRID': this.deps.generateUUID(),
    }
    if (this.lockControllerMap.has(url)) return this.fail(sending, { kind: 'refused', error: new ApiInFlightError(url) })
    this.lockControllerMap.add(url)

    let response: AxiosResponse
    try {
      response = await this.http.request({ method: sending.method, url, data: sending.data, headers })
    } catch (error) {
      return this.fail(sending, { kind: 'noReply', error })
    }
    if (response.status < 200 || response.status > 299 || response.status === MAINTENANCE_HTTP_STATUS) {
      return this.fail(sending, { kind: 'reply', response })
    }
    if (options.loading) this.deps.loading().hideLoading()
    this.rememberCid(response)
    this.lockControllerMap.delete(url)
    const envelope = parseApiEnvelope(response.data)
    if (envelope && !isApiSuccess(envelope.code)) return this.fail(sending, { kind: 'reply', response })
    return response.data
  }

  /** The error a failure rejects with, built without side effects. */
  private errorOf(failure: Failure): unknown {
    if (failure.kind !== 'reply') return failure.error
    const { response } = failure
    const headerId = headerText(response, 'x-request-id')
    const envelope = parseApiEnvelope(response.data)
    if (envelope && !isApiSuccess(envelope.code)) {
      return new ApiBusinessError(envelope.code, envelope.message, envelope.request_id ?? headerId)
    }
    if (response.status === 401) return new ApiBusinessError(10002, undefined, headerId)
    if (response.status === 403) return new ApiBusinessError(10003, undefined, headerId)
    return new ApiHttpError(response.status, headerId)
  }

  private async fail(sending: Sending, failure: Failure): Promise<never> {
    const { deps } = this
    const { method, url, options } = sending
    if (options.loading) deps.loading().hideLoading()
    const release = () => {
      // A refused duplicate never owns the entry: it belongs to the request still waiting.
      if (failure.kind !== 'refused') this.lockControllerMap.delete(url)
    }

    const response = failure.kind === 'reply' ? failure.response : undefined
    if (response?.status === MAINTENANCE_HTTP_STATUS) {
      release()
      void deps.logApiNetworkError(method, url, `HTTP ${MAINTENANCE_HTTP_STATUS}`)
      deps.openMaintenanceNotice(response.data)
      throw new ApiHttpError(MAINTENANCE_HTTP_STATUS)
    }

    const error = this.errorOf(failure)
    const code = error instanceof ApiBusinessError ? error.code : undefined
    const authFailure = code !== undefined && INVALID_LOGIN_CODES.has(code) && failure.kind === 'reply'

    if (options.reload && !sending.retry && !authFailure) {
      void deps.logApiNetworkError(method, url, messageOf(error))
      release()
      try {
        return (await this.send({ ...sending, retry: true })) as never
      } catch (second) {
        void deps.logApiNetworkError(method, url, messageOf(second))
        throw second
      }
    }
    release()

    if (response) {
      const envelope = parseApiEnvelope(response.data)
      if (envelope && !isApiSuccess(envelope.code)) {
        // Row B: counter, line, logout for an invalid login, toast, rejection.
        deps.reportAlert(isServerSystemErrorCode(envelope.code) ? 'api:server_system_failed' : 'api:business_failed')
        void deps.logApiBusinessError(method, url, envelope.code, (error as ApiBusinessError).requestId)
        deps.handleApiCode(envelope.code)
        deps.showApiErrorToast(error)
        throw error
      }
      if (response.status === 401 || response.status === 403) {
        deps.handleApiCode((error as ApiBusinessError).code)
        deps.showApiErrorToast(error)
        throw error
      }
      void deps.logApiNetworkError(method, url, messageOf(error))
      if (response.status >= 500) deps.reportAlert('api:transport_failed')
      deps.showApiErrorToast(error)
      throw error
    }

    void deps.logApiNetworkError(method, url, messageOf(error))
    deps.reportAlert('api:transport_failed')
    if (isNetworkApiError(error)) {
      deps.reportNetworkTransportFailure('api')
      throw error
    }
    const wrapped = asError(error)
    deps.showApiErrorToast(wrapped)
    throw wrapped
  }
}
