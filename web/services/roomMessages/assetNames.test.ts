import { describe, expect, it } from 'vitest'
import { accessoryOffsets, assetName, DEFAULT_ROLE } from './assetNames'
import { context, member, OWN } from './roomContext.fake'

describe('asset names', () => {
  it.each([
    [12, 'role', 'role_1502_1001', 0],
    [99, 'role', DEFAULT_ROLE, 1],
    [99, 'part', '', 1],
    ['emote_happy.PNG', 'emote', 'emote_happy', 0],
    ['70', 'emote', 'emote_happy', 0],
    ['  ', 'emote', '', 0],
    [undefined, 'role', DEFAULT_ROLE, 0],
  ] as const)('%j as %s names %j', (value, kind, name, misses) => {
    const ctx = context()
    expect(assetName(value, kind, ctx)).toBe(name)
    expect(ctx.misses).toHaveLength(misses)
  })

  it('takes accessory offsets from the character, the own entry keeps its own', () => {
    const ctx = context()
    expect(accessoryOffsets(member(2), 40, 12, ctx)).toEqual({ x: 5, y: -3 })
    expect(accessoryOffsets(member(2), 40, 13, ctx)).toEqual({ x: 0, y: 0 })
    expect(accessoryOffsets(member(2, { partOffsetX: 9, partOffsetY: 8 }), 40, 0, ctx)).toEqual({ x: 9, y: 8 })
    expect(accessoryOffsets(member(OWN, { partOffsetX: 9, partOffsetY: 8 }), 40, 12, ctx)).toEqual({ x: 9, y: 8 })
    expect(accessoryOffsets(member(2, { partOffsetX: 9 }), 0, 12, ctx)).toEqual({ x: 0, y: 0 })
  })
})
