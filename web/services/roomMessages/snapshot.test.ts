import { describe, expect, it } from 'vitest'
import { DEFAULT_ROLE } from './assetNames'
import { context, member } from './roomContext.fake'
import { applySnapshot } from './snapshot'

describe('snapshot', () => {
  it.each([
    [{ r: '', m: [{ u: 2 }] }],
    [{ m: [{ u: 2 }] }],
    [{ r: '88', m: [] }],
    [{ r: '88', m: 'x' }],
    [null],
    [[1]],
  ])('refuses %j', (data) => expect(applySnapshot([], data, context())).toBeNull())

  it('builds the members, shows other online members with the default role, owner from the own entry', () => {
    const kept = member(3, { roleId: 'role_x', left: 40, nickname: 'old', pageMark: 1 })
    const result = applySnapshot(
      [kept, member(9)],
      { r: ' 88 ', m: [{ u: 1, o: 1, l: 1, n: 'me' }, { u: '3', l: true, n: '' }, { u: 4, l: 0 }, { u: 0 }, 'junk', { u: 5, l: 1 }] },
      context(),
    )!
    expect(result.roomId).toBe('88')
    expect(result.isOwner).toBe(true)
    expect(result.participants).toEqual(['1', '3', '4', '5'])
    const [own, three, four, five] = result.members
    expect(own).toMatchObject({ id: 1, dockVisible: false, isOwner: true })
    expect(three).toMatchObject({ nickname: 'old', left: 40, pageMark: 1, roleId: 'role_x', dockVisible: true })
    expect(four).toMatchObject({ online: false, dockVisible: false, nickname: 'Buddy' })
    expect(five).toMatchObject({ dockVisible: true, roleId: DEFAULT_ROLE })
    expect(result.effects).toEqual([
      { kind: 'join', id: '3', reason: 'snapshot' },
      { kind: 'join', id: '5', reason: 'snapshot' },
    ])
  })

  it('shows every online member when the own id is unknown', () => {
    const result = applySnapshot([], { r: '1', m: [{ u: 1, l: 1 }, { u: 2, l: 1 }] }, context(0))!
    expect(result.members.map((entry) => entry.dockVisible)).toEqual([true, true])
  })
})
