import { describe, expect, it } from 'vitest'
import { decodeForcedDisconnectCode, dismissalCounts } from './disconnects'

describe('forced disconnects and dismissals', () => {
  it.each([
    [{ c: 90002 }, 90002],
    [{ c: '90001' }, 90001],
    [{ c: '' }, 0],
    [{}, 0],
    ['x', 0],
  ])('fd %j has code %j', (payload, code) => expect(decodeForcedDisconnectCode(payload)).toBe(code))

  it.each([
    [{ r: '88' }, 'member', '88', true],
    [{ r: '89' }, 'member', '88', false],
    [{}, 'owner', '88', true],
    [{ r: '88' }, 'idle', '', false],
    [{ r: '88' }, 'idle', '88', true],
  ] as const)('rs %j in %s of room %j counts: %j', (payload, mode, room, counts) => {
    expect(dismissalCounts(payload, mode, room)).toBe(counts)
  })
})
