import { describe, expect, it } from 'vitest'
import { applyDesktopData } from './desktopData'
import { context, member } from './roomContext.fake'
import { ROOM_CAPACITY, ROOM_NICKNAME_MAX_LENGTH } from './limits'
import { applyMemberJoined } from './memberPushes'
import { applyRoomChange } from './roomChange'
import { applySnapshot } from './snapshot'
import type { RoomMember } from './types'

describe('what a room can hold', () => {
  const ids = (from: number, count: number) => Array.from({ length: count }, (_, k) => from + k)
  const full = () => ids(2, ROOM_CAPACITY).map((id) => member(id, { online: true, roleId: 'role_1502_1001' }))
  const long = 'N'.repeat(500)

  it.each<[string, () => { members: RoomMember[]; effects: unknown[]; capped?: boolean }, number, number]>([
    ['a snapshot of more members', () => applySnapshot([], { r: '7', m: ids(2, 150).map((u) => ({ u, l: 1 })) }, context())!, ROOM_CAPACITY, ROOM_CAPACITY],
    ['a join into a full room', () => applyMemberJoined(full(), [], { a: 900, b: 12 }, context()), ROOM_CAPACITY, 0],
    ['an appearance change of a newcomer to a full room', () => applyRoomChange(full(), [], { a: 900, b: 12, c: 40 }, context()), ROOM_CAPACITY, 0],
    ['a tap batch of more ids', () => applyRoomChange(full(), [], { a: ids(2, 150).join('|') }, context()), ROOM_CAPACITY, ROOM_CAPACITY],
    ['desktop data of more items', () => applyDesktopData(full().map((m) => ({ ...m, dockVisible: false })), [], ids(2, 150).map((a) => ({ a, b: 13 })), context()), ROOM_CAPACITY, ROOM_CAPACITY],
  ])('%s is cut at the room capacity and says so', (_case, apply, members, effects) => {
    const result = apply()
    expect(result.members).toHaveLength(members)
    expect(result.effects).toHaveLength(effects)
    expect(result.capped).toBe(true)
  })

  it.each<[string, () => { members: RoomMember[]; capped?: boolean }]>([
    ['in a snapshot', () => applySnapshot([], { r: '7', m: [{ u: 5, n: long, l: 1 }] }, context())!],
    ['in a join', () => applyMemberJoined([], [], { a: 5, n: long, b: 12 }, context())],
    ['in an appearance change', () => applyRoomChange([member(5)], [], { a: 5, n: long, b: 12 }, context())],
    ['in desktop data', () => applyDesktopData([member(5)], [], [{ a: 5, n: long, b: 12 }], context())],
  ])('a long nickname %s is cut', (_case, apply) => {
    const result = apply()
    expect(result.members.find((m) => m.id === 5)!.nickname).toBe('N'.repeat(ROOM_NICKNAME_MAX_LENGTH))
    expect(result.capped).toBe(true)
  })

  // A nickname is read no further than its kept length needs: what lies past
  // that is never looked at, so a name behind 50 MB of blanks is not found.
  it.each<[string, string, string]>([
    ['50 MB of one letter', 'N'.repeat(50_000_000), 'N'.repeat(ROOM_NICKNAME_MAX_LENGTH)],
    ['a name behind 50 MB of blanks', `${' '.repeat(50_000_000)}Zed`, 'Buddy'],
    ['50 MB of emoji', '😀'.repeat(25_000_000), '😀'.repeat(ROOM_NICKNAME_MAX_LENGTH)],
  ])('a nickname of %s is cut at what can be kept', (_case, nickname, kept) => {
    const result = applyMemberJoined([], [], { a: 5, n: nickname, b: 12 }, context())
    expect(result.members[0]!.nickname).toBe(kept)
    expect(result.capped).toBe(true)
  })

  it('a room within its capacity is not capped', () => {
    const result = applySnapshot([], { r: '7', m: ids(2, ROOM_CAPACITY).map((u) => ({ u, l: 1, n: 'Ann' })) }, context())!
    expect(result.members).toHaveLength(ROOM_CAPACITY)
    expect(result.capped).toBeFalsy()
    expect(applyMemberJoined(full().slice(1), [], { a: 900, b: 12 }, context()).capped).toBeFalsy()
  })
})

