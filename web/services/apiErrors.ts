// The values a REST call can reject with, and the reading of the service's
// reply envelope {code, message, request_id, data | result}. Shared by the
// client, the error texts and the token renewal.

export const API_SUCCESS_CODE = 0
export const API_AUTH_SUCCESS_CODE = 200
export const MAINTENANCE_HTTP_STATUS = 601
/** Login invalid (10002) or expired (10003): the tokens are dropped and the user logged out. */
export const INVALID_LOGIN_CODES: ReadonlySet<number> = new Set([10002, 10003])

const DEFAULT_BUSINESS_MESSAGE = '请求失败'
export const MALFORMED_REPLY_MESSAGE = '响应格式异常'
export const MISSING_DATA_MESSAGE = '响应缺少 data'

/** A failure that carries a service code. */
export class ApiBusinessError extends Error {
  override name = 'ApiBusinessError'
  readonly code: number
  readonly requestId?: string

  constructor(code: number, message?: string | null, requestId?: string | null) {
    super(typeof message === 'string' && message !== '' ? message : DEFAULT_BUSINESS_MESSAGE)
    this.code = code
    if (typeof requestId === 'string' && requestId !== '') this.requestId = requestId
  }
}

/** A reply outside 200..299 without a service code ("HTTP <status>"). */
export class ApiHttpError extends Error {
  override name = 'ApiHttpError'
  readonly httpStatus: number
  readonly requestId?: string

  constructor(httpStatus: number, requestId?: string | null) {
    super(`HTTP ${httpStatus}`)
    this.httpStatus = httpStatus
    if (typeof requestId === 'string' && requestId !== '') this.requestId = requestId
  }
}

/** The refusal of a second request to a URL still awaiting its reply. */
export class ApiInFlightError extends Error {
  override name = 'ApiInFlightError'
  readonly code = 1

  constructor(url: string) {
    super(`${url} The request has not been returned yet`)
  }
}

/** A number, or a text of digits with an optional minus sign and blanks around; finite only. */
export function readNumericCode(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined
  if (typeof value !== 'string') return undefined
  const text = value.trim()
  if (!/^-?\d+$/.test(text)) return undefined
  const code = Number(text)
  return Number.isFinite(code) ? code : undefined
}

export function isApiSuccess(code: unknown): boolean {
  const value = readNumericCode(code)
  return value === API_SUCCESS_CODE || value === API_AUTH_SUCCESS_CODE
}

/** The known business code ranges, bounds included. */
export const KNOWN_BUSINESS_ERROR_CODE_RANGES: ReadonlyArray<readonly [number, number]> = [
  [10001, 10007],
  [10010, 10012],
  [10020, 10042],
  [20001, 20017],
  [30001, 30010],
  [40001, 40003],
  [50001, 50008],
  [60001, 60004],
  [70001, 70009],
  [80001, 80021],
  [80023, 80023],
  [90001, 90002],
]

export function isKnownBusinessErrorCode(code: number): boolean {
  return KNOWN_BUSINESS_ERROR_CODE_RANGES.some(([low, high]) => code >= low && code <= high)
}

export function isServerSystemErrorCode(code: unknown): boolean {
  const value = readNumericCode(code)
  if (value === undefined) return false
  return !isApiSuccess(value) && !isKnownBusinessErrorCode(value)
}

export interface ParsedEnvelope {
  code: number
  message?: string
  request_id?: string
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** The envelope's code, message and request id; undefined for any other body. */
export function parseApiEnvelope(body: unknown): ParsedEnvelope | undefined {
  if (!isRecord(body) || !('code' in body)) return undefined
  const code = readNumericCode(body.code)
  if (code === undefined) return undefined
  const envelope: ParsedEnvelope = { code }
  if (typeof body.message === 'string') envelope.message = body.message
  if (typeof body.request_id === 'string') envelope.request_id = body.request_id
  return envelope
}

/** The payload of a resolved body: data, else result; throws ApiBusinessError otherwise. */
export function unwrapEnvelope<T = unknown>(body: unknown, onFailureCode: (code: number) => void): T {
  const envelope = parseApiEnvelope(body)
  if (!envelope) throw new ApiBusinessError(-1, MALFORMED_REPLY_MESSAGE)
  if (!isApiSuccess(envelope.code)) {
    onFailureCode(envelope.code)
    throw new ApiBusinessError(envelope.code, envelope.message, envelope.request_id)
  }
  const record = body as Record<string, unknown>
  if (record.data !== undefined && record.data !== null) return record.data as T
  if ('result' in record && record.result !== undefined) return record.result as T
  throw new ApiBusinessError(-1, MISSING_DATA_MESSAGE)
}
