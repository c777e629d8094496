import { afterEach, describe, expect, it, vi } from 'vitest'
import { createBridge, setBridge } from '../shell/bridge'
import { createFakeBus } from '../shell/bus.fake'
import {
  diagnosticErrorCode,
  diagnosticValue,
  diagnosticWindowBounds,
  formatDiagnosticFields,
  logDiagnostic,
  physicalBounds,
} from './diagnosticLog'

afterEach(() => {
  setBridge(null)
  vi.useRealTimers()
})

describe('logDiagnostic', () => {
  it('writes the fields in order with quoted texts and unknown for missing or non-finite values', async () => {
    const bus = createFakeBus()
    const lines: unknown[] = []
    bus.handle('write_app_log', (args) => lines.push([args.level, args.message]))
    setBridge(createBridge(bus.window('main')))

    await logDiagnostic('NETWORK', 'offline_confirmed', {
      attempt: 2,
      reason_code: 'timeout',
      fallback: null,
      ratio: Number.NaN,
      ok: false,
    }, 'warn')
    await logDiagnostic('APP', 'boot')

    expect(lines).toEqual([
      ['warn', '[NETWORK] event=offline_confirmed attempt=2 reason_code="timeout" fallback=unknown ratio=unknown ok=false'],
      ['info', '[APP] event=boot '],
    ])
  })
})

describe('formatDiagnosticFields', () => {
  it.each([
    [{ empty: '', missing: undefined, inf: Infinity }, 'empty=unknown missing=unknown inf=unknown'],
    [{ n: 1.5, big: 1e21, neg: -3 }, 'n=1.5 big=1e+21 neg=-3'],
    [{ text: 'line\n"two"\\' }, 'text="line\\n\\"two\\"\\\\"'],
    [{ zh: '损坏' }, 'zh="损坏"'],
  ])('%j', (fields, text) => {
    expect(formatDiagnosticFields(fields)).toBe(text)
  })

  it('cuts a text to 1024 characters before quoting', () => {
    expect(formatDiagnosticFields({ t: 'a'.repeat(3000) })).toBe(`t="${'a'.repeat(1024)}"`)
  })
})

describe('diagnosticErrorCode', () => {
  const named = (name: string, message: string) => Object.assign(new Error(message), { name })
  it.each([
    [new TypeError('Failed to fetch'), 'network_error'],
    ['EACCES: permission denied, open /x', 'permission_denied'],
    [named('AbortError', 'The operation was aborted.'), 'unknown'],
    ['network request timed out', 'timeout'],
    ['invalid value; access is denied', 'permission_denied'],
    ['Access is denied.', 'permission_denied'],
    ['Access to the path was denied', 'unknown'],
    ['QuotaExceededError', 'storage_full'],
    ['JSON parse error', 'invalid_data'],
    ['文件已损坏', 'invalid_data'],
    ['getaddrinfo ENOTFOUND host', 'network_error'],
    [null, 'unknown'],
    [undefined, 'unknown'],
  ])('%s gives %s', (error, code) => {
    expect(diagnosticErrorCode(error)).toBe(code)
  })

  it('gives unknown when the error cannot be turned into text', () => {
    expect(diagnosticErrorCode({ toString: () => { throw new Error('no') } })).toBe('unknown')
  })
})

describe('diagnosticValue', () => {
  it('returns the fallback after the limit when the probe never settles', async () => {
    vi.useFakeTimers()
    const result = diagnosticValue(() => new Promise<string>(() => {}), 'fallback', 500)
    await vi.advanceTimersByTimeAsync(500)
    await expect(result).resolves.toBe('fallback')
  })

  it.each([
    ['a value', () => 'ok', 'ok'],
    ['a rejection', () => Promise.reject(new Error('x')), 'fb'],
    ['a throw', () => { throw new Error('x') }, 'fb'],
  ])('returns the result for %s', async (_name, probe, expected) => {
    await expect(diagnosticValue(probe, 'fb')).resolves.toBe(expected)
  })
})

describe('bounds', () => {
  it('rounds halves upwards', () => {
    expect(physicalBounds({ x: 10.5, y: -0.5 }, { width: 300.4, height: 399.5 })).toBe('11,0,300x400')
  })

  it('gives null when the window does not answer within 300 ms', async () => {
    vi.useFakeTimers()
    const slow = { outerPosition: () => new Promise<never>(() => {}), outerSize: async () => ({ width: 1, height: 1 }) }
    const result = diagnosticWindowBounds(slow)
    await vi.advanceTimersByTimeAsync(300)
    await expect(result).resolves.toBeNull()
    await expect(
      diagnosticWindowBounds({ outerPosition: async () => ({ x: 10, y: 20 }), outerSize: async () => ({ width: 300, height: 400 }) }),
    ).resolves.toBe('10,20,300x400')
  })
})
