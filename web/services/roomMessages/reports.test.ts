import { describe, expect, it, vi } from 'vitest'
import { createCapReporter, createDecodeFailureReporter } from './reports'

describe('decode failures', () => {
  it('warns and counts every time, writes the diagnostic once a minute per type', () => {
    let now = 0
    const sinks = { now: () => now, warn: vi.fn(), diagnostic: vi.fn(), alert: vi.fn() }
    const report = createDecodeFailureReporter(sinks)
    report('ru', 1)
    now = 59_999
    report('ru', 2)
    report('rj', 3)
    now = 60_000
    report('ru', 4)
    expect(sinks.warn).toHaveBeenCalledWith('[ROOM-SIO] ru 无法解析', 1)
    expect(sinks.warn).toHaveBeenCalledTimes(4)
    expect(sinks.alert).toHaveBeenCalledTimes(4)
    expect(sinks.diagnostic.mock.calls).toEqual([['ru'], ['rj'], ['ru']])
  })
})

describe('cut messages', () => {
  it('warn every time and write the diagnostic once a minute per type', () => {
    let now = 0
    const sinks = { now: () => now, warn: vi.fn(), diagnostic: vi.fn() }
    const report = createCapReporter(sinks)
    report('rj')
    report('rj')
    report('rm')
    now = 60_000
    report('rj')
    expect(sinks.warn).toHaveBeenCalledTimes(4)
    expect(sinks.diagnostic.mock.calls).toEqual([['rj'], ['rm'], ['rj']])
  })
})
