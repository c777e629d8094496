import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiBusinessError, ApiHttpError, isServerSystemErrorCode, parseApiEnvelope } from './apiErrors'
import {
  codeError,
  isNetworkApiError,
  isSilentApiError,
  parseApiErrorCode,
  resolveApiErrorMessage,
  setErrorTextLookup,
  showApiErrorToast,
} from './errcode'
import { setToastPresenter } from './toast/presenter'

const GENERIC = 'Server is busy. Please try again later.'
const TEXTS: Record<string, string> = {
  'code.1': GENERIC,
  'code.10003': 'Login invalid or expired. Please log in again.',
  'code.70005': 'No remaining clicks available.',
  'code.80021': '',
  'code.80023': '   ',
}

let toasts: string[]

beforeEach(() => {
  toasts = []
  setErrorTextLookup((key) => TEXTS[key] ?? key)
  setToastPresenter((message) => toasts.push(message))
})

afterEach(() => {
  setErrorTextLookup(null)
  setToastPresenter(null)
})

describe('codeError', () => {
  it.each([
    [0, {}, GENERIC],
    ['', {}, GENERIC],
    ['  0 ', {}, GENERIC],
    [10002, { requestId: '  abc  ' }, 'Login invalid or expired. Please log in again.[10003:abc]'],
    ['10003', { requestId: '   ' }, 'Login invalid or expired. Please log in again.[10003]'],
    [80021, {}, `${GENERIC}[80021]`],
    [80023, {}, `${GENERIC}[80023]`],
    [12345, {}, `${GENERIC}[12345]`],
    [-1, {}, GENERIC],
    [70005, { appendCode: false }, 'No remaining clicks available.'],
    [70005, {}, 'No remaining clicks available.[70005]'],
  ])('codeError(%j, %j)', (code, options, text) => {
    expect(codeError(code, options)).toBe(text)
  })

  it('uses the window translations by default and never warns about a missing code', () => {
    setErrorTextLookup(null)
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    try {
      expect(codeError(99_999_999)).toMatch(/\[99999999\]$/)
      expect(warn).not.toHaveBeenCalled()
    } finally {
      warn.mockRestore()
    }
  })
})

describe('reading errors', () => {
  it.each([
    [new ApiBusinessError(80008), 80008],
    [{ code: ' -5 ' }, -5],
    [{ code: 'ERR_NETWORK' }, undefined],
    [{ code: Infinity }, undefined],
    ['10003', undefined],
    [null, undefined],
  ])('parseApiErrorCode(%j) is %s', (err, code) => {
    expect(parseApiErrorCode(err)).toBe(code)
  })

  it.each([
    [{ code: 'ECONNABORTED', message: 'x' }, true],
    [{ code: 'ERR_CANCELED' }, true],
    [{ message: 'Request Timeout' }, true],
    [{ message: 'NETWORK ERROR' }, true],
    [{ message: 'maxContentLength exceeded' }, true],
    [{ code: 1, message: 'timeout' }, false],
    [new ApiBusinessError(70006, 'network error'), false],
    [{ message: 'boom' }, false],
    ['timeout', false],
  ])('isNetworkApiError(%j) is %s', (err, network) => {
    expect(isNetworkApiError(err)).toBe(network)
  })

  it.each([
    [new ApiBusinessError(1), true],
    [{ code: '80013' }, true],
    [new ApiHttpError(601), true],
    [new ApiHttpError(500), false],
    [new ApiBusinessError(10003), false],
  ])('isSilentApiError(%s) is %s', (err, silent) => {
    expect(isSilentApiError(err)).toBe(silent)
  })

  it.each([
    [new ApiBusinessError(10002, 'x', 'rid'), 'Login invalid or expired. Please log in again.[10003:rid]'],
    [{ code: 70005, request_id: ' r2 ' }, 'No remaining clicks available.[70005:r2]'],
    [new ApiHttpError(502, 'h'), `${GENERIC}[502:h]`],
    [new ApiHttpError(404), `${GENERIC}[404]`],
    [new ApiBusinessError(-1, '响应缺少 data'), GENERIC],
    [new Error('海外登录回调缺少 cuid'), GENERIC],
    ['plain text', GENERIC],
  ])('resolveApiErrorMessage(%s)', (err, text) => {
    expect(resolveApiErrorMessage(err)).toBe(text)
  })
})

describe('showApiErrorToast', () => {
  it('shows an error object once, with a hidden mark', () => {
    const error = new ApiBusinessError(70005)
    expect(showApiErrorToast(error)).toBe(true)
    expect(showApiErrorToast(error)).toBe(false)
    expect(toasts).toEqual(['No remaining clicks available.[70005]'])
    expect(Object.keys(error)).not.toContain('toasted')
    expect(JSON.stringify(error)).not.toContain('toasted')
  })

  it('shows nothing for silent errors and shows text values every time', () => {
    expect(showApiErrorToast(new ApiBusinessError(80013))).toBe(false)
    expect(showApiErrorToast(new ApiHttpError(601))).toBe(false)
    expect(showApiErrorToast('x')).toBe(true)
    expect(showApiErrorToast('x')).toBe(true)
    expect(toasts).toEqual([GENERIC, GENERIC])
  })
})

describe('envelope', () => {
  it.each([
    [{ code: 0, message: 'ok', request_id: 'r', data: 1 }, { code: 0, message: 'ok', request_id: 'r' }],
    [{ code: ' -12 ', message: 5 }, { code: -12 }],
    [{ code: '' }, undefined],
    [{ code: '1e3' }, undefined],
    [{ code: null }, undefined],
    [{ message: 'no code' }, undefined],
    ['<html>', undefined],
    [[{ code: 0 }], undefined],
  ])('parseApiEnvelope(%j)', (body, envelope) => {
    expect(parseApiEnvelope(body)).toEqual(envelope)
  })

  it.each([
    [0, false],
    [200, false],
    [10001, false],
    [10008, true],
    [80021, false],
    [80022, true],
    [80023, false],
    [90002, false],
    [500, true],
    ['abc', false],
  ])('isServerSystemErrorCode(%j) is %s', (code, system) => {
    expect(isServerSystemErrorCode(code)).toBe(system)
  })
})
