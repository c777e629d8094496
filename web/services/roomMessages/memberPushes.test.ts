import { describe, expect, it } from 'vitest'
import { DEFAULT_ROLE } from './assetNames'
import { context, member, OWN } from './roomContext.fake'
import { applyMemberJoined, applyMemberLeft, applyMemberOffline, decodeMemberEmote } from './memberPushes'
import { RoomDecodeError } from './types'

describe('member pushes', () => {
  it.each([
    ['a string a', { a: '2' }],
    ['no a', { b: 12 }],
    ['not an object', 7],
  ])('rj with %s is a decode failure', (_name, payload) => {
    expect(() => applyMemberJoined([], [], payload, context())).toThrow(RoomDecodeError)
  })

  it('rj adds a new member, reconnects an offline one, updates the own entry without showing it', () => {
    const ctx = context()
    const joined = applyMemberJoined([], [], { a: 2, n: '<b>x</b>', b: 12, c: 40, d: 'left' }, ctx)
    expect(joined.members[0]).toMatchObject({ id: 2, nickname: '<b>x</b>', roleId: 'role_1502_1001', partId: 'part_hat', partOffsetX: 5, dockVisible: true })
    expect(joined.effects).toEqual([{ kind: 'join', id: '2', reason: 'joined' }])
    expect(joined.participants).toEqual(['2'])

    const offline = [member(2, { online: false, roleId: 'r', left: 7 })]
    const back = applyMemberJoined(offline, ['2'], { a: 2 }, ctx)
    expect(back.members[0]).toMatchObject({ online: true, dockVisible: true, left: 7, nickname: 'Buddy', roleId: DEFAULT_ROLE })
    expect(back.effects).toEqual([{ kind: 'join', id: '2', reason: 'reconnect' }])
    expect(back.participants).toEqual(['2'])

    const own = applyMemberJoined([], [], { a: OWN, b: 12 }, ctx)
    expect(own.members[0]!.dockVisible).toBe(false)
    expect(own.effects).toEqual([])
    expect(applyMemberJoined([], [], { a: 0 }, ctx).members).toEqual([])
  })

  it.each([
    ['rl', { a: 'x' }],
    ['rl', { a: 0 }],
    ['rl', null],
    ['ro', { a: -1 }],
    ['ro', 'a'],
  ])('%s %j is a decode failure', (type, payload) => {
    const run = type === 'rl' ? () => applyMemberLeft([], [], payload, context()) : () => applyMemberOffline([], [], payload)
    expect(run).toThrow(new RoomDecodeError(type as 'rl'))
  })

  it('rl removes a member, leaves the room when it names the user; ro keeps the entry', () => {
    const members = [member(2, { dockVisible: true }), member(3)]
    expect(applyMemberLeft(members, ['2', '3'], { a: '2' }, context())).toEqual({
      members: [members[1]],
      participants: ['3'],
      effects: [{ kind: 'leave', id: '2', reason: 'left' }],
    })
    expect(applyMemberLeft(members, ['2'], { a: OWN }, context()).effects).toEqual([{ kind: 'leave-locally' }])
    const offline = applyMemberOffline(members, ['2', '3'], { a: 2 })
    expect(offline.members[0]).toMatchObject({ online: false, dockVisible: false })
    expect(offline.members).toHaveLength(2)
    expect(offline.effects).toEqual([{ kind: 'leave', id: '2', reason: 'offline' }])
    expect(applyMemberOffline(members, [], { a: 3 }).effects).toEqual([])
  })

  it.each([
    [{ u: 2, e: 'emote_happy.png' }, [{ kind: 'emotion', id: '2', key: 'emote_happy' }]],
    [{ u: '2', e: 70 }, [{ kind: 'emotion', id: '2', key: 'emote_happy' }]],
    [{ u: OWN, e: 70 }, []],
  ])('ru %j', (payload, effects) => expect(decodeMemberEmote(payload, context())).toEqual(effects))

  it.each([[{ u: 2 }], [{ u: 0, e: 'x' }], [{ u: 2, e: '' }], [{ u: 2, e: 99 }], [[2]]])('ru %j is a decode failure', (payload) => {
    expect(() => decodeMemberEmote(payload, context())).toThrow(RoomDecodeError)
  })
})
