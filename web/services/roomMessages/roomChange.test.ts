import { describe, expect, it } from 'vitest'
import { DEFAULT_ROLE } from './assetNames'
import { context, member } from './roomContext.fake'
import { ROOM_CAPACITY } from './limits'
import { applyRoomChange } from './roomChange'
import { RoomDecodeError } from './types'

describe('rc', () => {
  it('fires one tap per valid id of a member in a batch and marks members present', () => {
    const members = [member(3, { online: false, roleId: 'r' }), member(4, { dockVisible: true, roleId: 'r' })]
    const result = applyRoomChange(members, [], { a: '3|3|0|x|9|4|1' }, context())
    // 9 is no member: its tap would leave records on the page that nothing removes.
    expect(result.effects).toEqual([
      { kind: 'join', id: '3', reason: 'reconnect' },
      { kind: 'action', id: '3' },
      { kind: 'action', id: '4' },
    ])
    expect(result.members[0]).toMatchObject({ online: true, dockVisible: true })
    expect(result.members).toHaveLength(2)
    expect(applyRoomChange([], [], { a: '0|x' }, context()).empty).toBe(true)
    expect(applyRoomChange([], [], { a: '9' }, context())).toMatchObject({ effects: [], empty: false })
  })

  it('a presence mark asks for the room desktop; an extra key makes it an appearance change', () => {
    expect(applyRoomChange([], [], { o: 1, a: 7 }, context()).effects).toEqual([{ kind: 'request-desktop' }])
    const change = applyRoomChange([], [], { o: 1, a: 7, z: 1 }, context())
    expect(change.members[0]).toMatchObject({ id: 7, roleId: DEFAULT_ROLE, dockVisible: true })
    expect(change.participants).toEqual(['7'])
    expect(change.effects[0]).toEqual({ kind: 'join', id: '7', reason: 'reconnect' })
    expect(change.effects[1]).toMatchObject({ kind: 'desktop', change: { memberId: 7, roleIdChanged: true, partIdChanged: false } })
  })

  it.each([[7], [[1]], [{ b: 12 }]])('rc %j is a decode failure', (payload) => {
    expect(() => applyRoomChange([], [], payload, context())).toThrow(new RoomDecodeError('rc'))
  })

  it('handles a 1 MB tap batch in bounded time', () => {
    const text = Array.from({ length: 300_000 }, (_, k) => String((k % 500) + 2)).join('|')
    expect(text.length).toBeGreaterThan(1_000_000)
    const members = Array.from({ length: ROOM_CAPACITY }, (_, k) => member(k + 2))
    expect(applyRoomChange(members, [], { a: text }, context()).effects).toHaveLength(ROOM_CAPACITY)
  })
})
