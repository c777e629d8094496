import { afterEach, describe, expect, it } from 'vitest'
import { formatDate, formatTimeZone, searchObjDate } from './dateFormat'

// Dates are built from local fields, so each case reads the same whatever the machine's zone.
describe('formatDate', () => {
  it('zero-pads every field but the year', () => {
    expect(formatDate(new Date(2026, 11, 14, 17, 5, 3, 42))).toBe('2026-12-14 17:05:03.042')
    expect(formatDate(new Date(987, 0, 1, 0, 0, 0, 0))).toBe('987-01-01 00:00:00.000')
  })

  it.each([
    [0, '2025-06-01 00:00:00.000'],
    [8, '2025-06-01 08:00:00.000'],
    [-5, '2025-05-31 19:00:00.000'],
    [5.75, '2025-06-01 05:45:00.000'],
  ])('with zoneOffset %d shows the wall time of that zone', (zone, text) => {
    expect(formatDate(new Date(Date.UTC(2025, 5, 1)), zone)).toBe(text)
  })
})

describe('formatTimeZone', () => {
  const realOffset = Date.prototype.getTimezoneOffset
  afterEach(() => {
    Date.prototype.getTimezoneOffset = realOffset
  })

  it.each([
    [-480, 8],
    [300, -5],
    [-330, 5.5],
    [-345, 5.75],
  ])('machine offset %d minutes west gives %d hours east', (west, east) => {
    Date.prototype.getTimezoneOffset = () => west
    expect(formatTimeZone(new Date())).toBe(east)
  })

  it('takes a configured offset, zero included', () => {
    expect(formatTimeZone(new Date(), 0)).toBe(0)
    expect(formatTimeZone(new Date(), -3)).toBe(-3)
  })
})

describe('searchObjDate', () => {
  it('turns dates nested in arrays and objects into date text', () => {
    const date = new Date(2024, 1, 29, 23, 59, 59, 999)
    expect(searchObjDate({ a: [1, date, { b: date }], c: 'x' })).toEqual({
      a: [1, '2024-02-29 23:59:59.999', { b: '2024-02-29 23:59:59.999' }],
      c: 'x',
    })
  })
})
