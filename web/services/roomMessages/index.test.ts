import { describe, expect, it, vi } from 'vitest'
import {
  DEFAULT_ROLE,
  RoomDecodeError,
  applyDesktopData,
  applyMemberJoined,
  applyRoomChange,
  applySnapshot,
  createCapReporter,
  createDecodeFailureReporter,
  ROOM_CAPACITY,
  ROOM_NICKNAME_MAX_LENGTH,
  tapBatchIds,
  TAP_BATCH_MAX_LENGTH,
  type RoomMember,
} from './index'
import { context, member, OWN } from './fakeRoomContext'

describe('rc', () => {
  it('fires one tap per valid id of a member in a batch and marks members present', () => {
    expect(tapBatchIds('3|3|0|x|4')).toEqual([3, 4])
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

  it.each([[7], [[1]], [{ b: 12 }]])('rc %j is a decode failure', (payload) => {
    expect(() => applyRoomChange([], [], payload, context())).toThrow(new RoomDecodeError('rc'))
  })

  it('handles a 1 MB tap batch in bounded time', () => {
    const text = Array.from({ length: 300_000 }, (_, k) => String((k % 500) + 2)).join('|')
    expect(text.length).toBeGreaterThan(1_000_000)
    const members = Array.from({ length: ROOM_CAPACITY }, (_, k) => member(k + 2))
    expect(applyRoomChange(members, [], { a: text }, context()).effects).toHaveLength(ROOM_CAPACITY)
  })

  // A batch is read no further than a room's ids can fill: a valid id past
  // that point is never reached, whatever came before it.
  it.each<[string, string, number[]]>([
    ['50 MB of refused parts before an id', `${'0|'.repeat(25_000_000)}7`, []],
    ['50 MB of blanks before an id', `${' '.repeat(50_000_000)}|7`, []],
    ['an id cut by the end of what is read', `${'|'.repeat(TAP_BATCH_MAX_LENGTH - 3)}123456`, []],
    ['ids within what is read, then 50 MB', `5|6|${'x|'.repeat(25_000_000)}7`, [5, 6]],
  ])('reads %s only as far as ids can be kept', (_case, text, ids) => {
    const read = tapBatchIds(text)
    expect([...read]).toEqual(ids)
    expect(read.capped).toBe(true)
  })

  it('reads a refused batch within what is read to its end', () => {
    expect(tapBatchIds(`${'0|'.repeat(1000)}7`)).toEqual([7])
  })
})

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
