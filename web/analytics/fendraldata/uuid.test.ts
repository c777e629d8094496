import { describe, expect, it } from 'vitest'
import { screenPart, timePart, userAgentHash, UUID, UUIDv4 } from './uuid'

describe('UUID', () => {
  it('has five parts T1-R-U-S-T2 from its sources', () => {
    let clock = 0
    const now = () => 1_700_000_000_000 + Math.floor(clock++ / 3)
    const id = UUID({ now, random: () => 0.5, userAgent: 'abcd', screenWidth: 100, screenHeight: 100 })
    const parts = id.split('-')
    expect(parts).toHaveLength(5)
    expect(parts[0]).toMatch(/^18bcfe56800[0-9a-f]+$/)
    expect(parts[1]).toBe('08')
    expect(parts[2]).toBe((0x61626364).toString(16))
    expect(parts[3]).toBe('2710')
  })

  it('a frozen clock does not hang it', () => {
    expect(timePart(() => 5)).toBe('530d40')
  })
})

describe('userAgentHash', () => {
  it.each([
    ['', '0'],
    ['a', '61'],
    ['abc', '616263'],
    ['abcdabcd', '0'],
    ['abcde', (0x61626364 ^ 0x65).toString(16)],
    // The first byte above 0x7f makes the word negative: written with "-".
    ['\u00ff\u00ff\u00ff\u00ff', '-1'],
    // Only the low 8 bits of a character count.
    ['\u0161', '61'],
  ])('%j → %s', (ua, hash) => {
    expect(userAgentHash(ua)).toBe(hash)
  })
})

describe('screenPart', () => {
  it('100 × 100 gives "2710"; 100 × 99 (four digits) a random eight-character part', () => {
    expect(screenPart(100, 100, () => 0.5)).toBe('2710')
    expect(screenPart(100, 99, () => 0.123456789)).toBe(String(0.123456789 * 31242).replace('.', '').slice(0, 8))
    expect(screenPart(100, 99, () => 0.123456789)).not.toBe((9900).toString(16))
  })
})

describe('UUIDv4', () => {
  it('has the version-4 form', () => {
    for (const r of [0, 0.3, 0.99999]) expect(UUIDv4(() => r)).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
  })
})
