import { describe, expect, it } from 'vitest'
import { DEFAULT_ROLE } from './assetNames'
import { applyDesktopData, flattenDesktopItems } from './desktopData'
import { context, member, OWN } from './roomContext.fake'

describe('room desktop data', () => {
  it.each([
    ['a list', [{ a: 2, b: 12 }], 1],
    ['nested lists', [[[{ a: 2, b: 12 }]], { l: [{ a: 3, c: 40 }, 'x', { b: 1 }] }], 2],
    ['an object with d', { d: [{ a: 2, b: 12 }] }, 1],
    ['an object with l', { l: [{ a: 2 }] }, 1],
    ['a success ack', { c: 0, d: { a: 2, b: 12 } }, 1],
    ['a failed ack', { c: 5, d: { a: 2, b: 12 } }, 0],
    ['an item without b or c', [{ a: 2 }], 0],
    ['nothing usable', 'text', 0],
  ])('flattens %s', (_name, data, count) => expect(flattenDesktopItems(data)).toHaveLength(count))

  it('names the looks of known members and shows those now visible', () => {
    const members = [member(OWN), member(2, { dockVisible: false }), member(3, { online: false, partId: 'p', roleId: 'r' })]
    const result = applyDesktopData(members, ['1', '2', '3'], [{ a: 2, b: 12, c: 40, n: ' Amy ' }, { a: 3, b: 'xx', c: '0' }, { a: 1, b: 12 }, { a: 77, b: 12 }], context())
    expect(result.members[1]).toMatchObject({ roleId: 'role_1502_1001', characterAssetId: 12, partId: 'part_hat', partOffsetX: 5, partOffsetY: -3, nickname: 'Amy', dockVisible: true })
    expect(result.members[2]).toMatchObject({ roleId: DEFAULT_ROLE, partId: null, partOffsetX: 0, dockVisible: false })
    expect(result.members[0]!.dockVisible).toBe(false)
    expect(result.members).toHaveLength(3)
    expect(result.effects).toEqual([{ kind: 'join', id: '2', reason: 'snapshot' }])
  })

  it('keeps the entries whose looks did not change, so that only changed pets are drawn again', () => {
    const first = applyDesktopData([member(OWN), member(2), member(3)], [], [{ a: 2, b: 12, c: 40 }, { a: 3, b: 12 }], context())
    const again = applyDesktopData(first.members, [], [{ a: 2, b: 12, c: 40 }, { a: 3, b: 13 }], context())
    expect(again.members[1]).toBe(first.members[1])
    expect(again.members[2]).not.toBe(first.members[2])
    expect(again.members[2]).toMatchObject({ characterAssetId: 13 })
  })

  it('walks a 10,000-entry list and a deep nesting in bounded time', () => {
    const members = Array.from({ length: 50 }, (_, k) => member(k + 2))
    const list = Array.from({ length: 10_000 }, (_, k) => ({ a: (k % 60) + 2, b: 12 }))
    let deep: unknown[] = [{ a: 2, b: 13 }]
    for (let k = 0; k < 100_000; k += 1) deep = [deep]
    expect(applyDesktopData(members, [], list, context()).effects).toHaveLength(50)
    expect(flattenDesktopItems(deep)).toHaveLength(1)
  })
})
