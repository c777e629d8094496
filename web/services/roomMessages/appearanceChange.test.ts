import { describe, expect, it } from 'vitest'
import { context, member, OWN } from './roomContext.fake'
import { applyRoomChange } from './roomChange'

describe('appearance changes', () => {
  it.each([
    ['role', { b: 12, c: 40 }, { roleIdChanged: true, partIdChanged: false, partOffsetChanged: true, partOffsetX: 5, roleId: 'role_1502_1001' }],
    ['role without a part', { b: 12 }, { roleIdChanged: true, partIdChanged: true, partId: '' }],
    ['removed part', { c: '0' }, { partIdChanged: true, partOffsetChanged: true, partId: '', partOffsetX: 0 }],
    ['same look', { b: 13, c: 40 }, null],
    ['desktop state', { b: 13, c: 40, d: ' right ' }, { desktopStateChanged: true, desktopState: 'right' }],
    ['unknown state', { b: 13, c: 40, d: 'up' }, null],
  ])('an appearance change of a known member: %s', (_name, fields, expected) => {
    const before = member(2, { roleId: 'role_1503_1001', partId: 'part_hat', partOffsetX: 4, partOffsetY: 4, dockVisible: true })
    const result = applyRoomChange([before], ['2'], { a: 2, ...fields }, context())
    const desktop = result.effects.find((effect) => effect.kind === 'desktop')
    if (expected === null) expect(desktop).toBeUndefined()
    else expect(desktop).toMatchObject({ change: expected })
  })

  it('sends the own appearance change to the page without showing the own pet', () => {
    const result = applyRoomChange([member(OWN)], [], { a: OWN, b: 12 }, context())
    expect(result.members[0]!.dockVisible).toBe(false)
    expect(result.effects).toEqual([expect.objectContaining({ kind: 'desktop' })])
  })
})
