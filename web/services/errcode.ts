// Reading errors of the REST client and the room channel, their display texts
// and the one toast per error.

import { i18n } from '../shell/i18n'
import { ApiBusinessError, MAINTENANCE_HTTP_STATUS, readNumericCode } from './apiErrors'
import { showToast } from './toast/presenter'

/** Codes that are never shown: "busy" and a code the service uses for expected refusals. */
export const SILENT_ERROR_CODES: ReadonlySet<number> = new Set([1, 80013])

/** Transport error codes of the HTTP library that mean the network failed. */
export const AXIOS_NETWORK_CODES: ReadonlySet<string> = new Set([
  'ECONNABORTED',
  'ETIMEDOUT',
  'ERR_NETWORK',
  'ERR_CANCELED',
  'ECONNRESET',
  'ENOTFOUND',
])

/** The hidden mark of an error object that has been toasted. */
export const API_ERROR_TOASTED: unique symbol = Symbol('api-error-toasted')

const GENERIC_CODE = '1'

export type TextLookup = (key: string) => string

function translateQuietly(key: string): string {
  try {
    const text = i18n.global.t(key, {}, { missingWarn: false, fallbackWarn: false })
    return typeof text === 'string' ? text : key
  } catch {
    // A remote text that does not compile counts as missing.
    return key
  }
}

let lookup: TextLookup = translateQuietly

/** Replaces the text lookup (tests); null goes back to the window's translations. */
export function setErrorTextLookup(next: TextLookup | null): void {
  lookup = next ?? translateQuietly
}

function isObject(value: unknown): value is Record<string | symbol, unknown> {
  return typeof value === 'object' && value !== null
}

function usableText(key: string): string | null {
  const text = lookup(key)
  return typeof text === 'string' && text.trim() !== '' && text !== key ? text : null
}

function genericText(): string {
  return usableText(`code.${GENERIC_CODE}`) ?? 'Server is busy. Please try again later.'
}

/** The numeric code of an error: an ApiBusinessError's, else a numeric `code` field. */
export function parseApiErrorCode(err: unknown): number | undefined {
  if (err instanceof ApiBusinessError) return err.code
  if (!isObject(err)) return undefined
  return readNumericCode(err.code)
}

function trimmedText(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined
  const text = value.trim()
  return text === '' ? undefined : text
}

export function parseApiErrorRequestId(err: unknown): string | undefined {
  if (!isObject(err)) return undefined
  return trimmedText(err.requestId) ?? trimmedText(err.request_id)
}

export function parseHttpStatus(err: unknown): number | undefined {
  if (!isObject(err)) return undefined
  const status = err.httpStatus
  return typeof status === 'number' && Number.isFinite(status) && status > 0 ? status : undefined
}

export function isNetworkApiError(err: unknown): boolean {
  if (parseApiErrorCode(err) !== undefined || !isObject(err)) return false
  if (typeof err.code === 'string' && AXIOS_NETWORK_CODES.has(err.code)) return true
  const message = typeof err.message === 'string' ? err.message.toLowerCase() : ''
  return message.includes('timeout') || message.includes('network error') || message.includes('exceeded')
}

export function isSilentErrorCode(code: unknown): boolean {
  const value = readNumericCode(code)
  return value !== undefined && SILENT_ERROR_CODES.has(value)
}

export function isSilentApiError(err: unknown): boolean {
  const code = parseApiErrorCode(err)
  if (code !== undefined && SILENT_ERROR_CODES.has(code)) return true
  return parseHttpStatus(err) === MAINTENANCE_HTTP_STATUS
}

export interface CodeErrorOptions {
  /** Append "[code]" or "[code:request id]"; default true. */
  appendCode?: boolean
  requestId?: string | null
}

/** The display text of a service code in the current locale. */
export function codeError(code: unknown, options: CodeErrorOptions = {}): string {
  let text: string
  try {
    text = String(code ?? '').trim()
  } catch {
    text = ''
  }
  if (text === '' || text === '0') return genericText()
  // 10002 (invalid) and 10003 (expired) read the same to the user.
  const shown = text === '10002' ? '10003' : text
  const message = usableText(`code.${shown}`) ?? genericText()
  const numeric = readNumericCode(shown)
  if (options.appendCode === false || numeric === undefined || numeric <= 0) return message
  const requestId = trimmedText(options.requestId)
  return `${message}[${requestId ? `${shown}:${requestId}` : shown}]`
}

/** The display text of any error value. */
export function resolveApiErrorMessage(err: unknown): string {
  const requestId = parseApiErrorRequestId(err)
  const code = parseApiErrorCode(err)
  if (code !== undefined) return codeError(code, { requestId })
  const status = parseHttpStatus(err)
  if (status !== undefined) return `${genericText()}[${requestId ? `${status}:${requestId}` : status}]`
  return genericText()
}

function wasToasted(err: unknown): boolean {
  return isObject(err) && err[API_ERROR_TOASTED] === true
}

/** Shows the error once: true when a toast was shown now. */
export function showApiErrorToast(err: unknown): boolean {
  if (isSilentApiError(err) || wasToasted(err)) return false
  showToast(resolveApiErrorMessage(err))
  if (isObject(err) && Object.isExtensible(err)) {
    Object.defineProperty(err, API_ERROR_TOASTED, { value: true, enumerable: false, configurable: true })
  }
  return true
}

export default codeError
