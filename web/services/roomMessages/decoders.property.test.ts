import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { outsideJson } from '../../tests/support/outsideJson'
import {
  RoomDecodeError,
  applyDesktopData,
  applyMemberJoined,
  applyMemberLeft,
  applyMemberOffline,
  applyRoomChange,
  applySnapshot,
  assetName,
  decodeForcedDisconnectCode,
  decodeMemberEmote,
  dismissalCounts,
  desktopStateOf,
  flattenDesktopItems,
  isEmptyAccessory,
  newRoomMember,
  readFlag,
  readPositiveAssetId,
  readRoomId,
  tapBatchIds,
  type RoomContext,
  type RoomMember,
} from './index'

const RUNS = { numRuns: 300 }
// The fields of the room pushes, so that generated objects look like them.
const FIELDS = ['a', 'b', 'c', 'd', 'e', 'l', 'm', 'n', 'o', 'r', 'u']
const push = outsideJson(FIELDS, 4)

/** A catalogue of two characters and an accessory; ids 1 to 6 are the room's members, 1 is the user. */
function context(ownId: number): RoomContext {
  const keys = new Map([
    [2, 'role_1502_1001'],
    [3, 'part_hat'],
    [70, 'emote_happy'],
  ])
  return {
    ownId,
    defaultNickname: 'Buddy',
    assetFileKey: (id) => keys.get(id) ?? '',
    characterOffsets: (id) => (id === 2 ? { x: 5, y: -3 } : null),
    onMappingMiss: () => {},
  }
}

const member: fc.Arbitrary<RoomMember> = fc
  .record({
    id: fc.integer({ min: 1, max: 6 }),
    nickname: fc.string({ maxLength: 4 }),
    isOwner: fc.boolean(),
    online: fc.boolean(),
    dockVisible: fc.boolean(),
    action: fc.integer({ min: 1, max: 3 }),
    roleId: fc.option(fc.constantFrom('role_1501_1001', 'role_1502_1001')),
    characterAssetId: fc.integer({ min: 0, max: 3 }),
    partId: fc.option(fc.constant('part_hat')),
    partOffsetX: fc.integer({ min: -9, max: 9 }),
  })
  .map((fields) => ({ ...newRoomMember(fields.id, fields.nickname), ...fields }))
const room = fc.uniqueArray(member, { selector: (entry) => entry.id, maxLength: 6 })
const state = fc.tuple(room, fc.integer({ min: 0, max: 2 })).map(([members, ownId]) => ({
  members,
  participants: members.map((entry) => String(entry.id)),
  ownId,
}))

function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value)
    for (const inner of Object.values(value)) deepFreeze(inner)
  }
  return value
}

/** Runs a decoder on frozen state: a change of what it was given throws, so it counts as a fault too. */
function decodes(run: () => unknown): 'decoded' | 'refused' {
  try {
    run()
    return 'decoded'
  } catch (error) {
    expect(error).toBeInstanceOf(RoomDecodeError)
    return 'refused'
  }
}

describe('room pushes of any shape', () => {
  it('each decoder either decodes a push or refuses it with its own error, and never changes the state it was given', () => {
    fc.assert(
      fc.property(state, push, ({ members, participants, ownId }, payload) => {
        const before = JSON.stringify({ members, participants })
        deepFreeze(members)
        deepFreeze(participants)
        deepFreeze(payload)
        const ctx = context(ownId)
        decodes(() => applyMemberJoined(members, participants, payload, ctx))
        decodes(() => applyMemberLeft(members, participants, payload, ctx))
        decodes(() => applyMemberOffline(members, participants, payload))
        decodes(() => applyRoomChange(members, participants, payload, ctx))
        decodes(() => decodeMemberEmote(payload, ctx))
        expect(decodes(() => applyDesktopData(members, participants, payload, ctx))).toBe('decoded')
        expect(decodes(() => applySnapshot(members, payload, ctx))).toBe('decoded')
        expect(decodes(() => flattenDesktopItems(payload))).toBe('decoded')
        expect(Number.isFinite(decodeForcedDisconnectCode(payload))).toBe(true)
        for (const mode of ['idle', 'owner', 'member'] as const) expect(typeof dismissalCounts(payload, mode, '88')).toBe('boolean')
        expect(JSON.stringify({ members, participants })).toBe(before)
      }),
      RUNS,
    )
  })

  it('a decoded push leaves one entry a member and every participant a member id', () => {
    fc.assert(
      fc.property(state, push, ({ members, participants, ownId }, payload) => {
        const ctx = context(ownId)
        for (const apply of [applyMemberJoined, applyMemberLeft, applyRoomChange]) {
          let result
          try {
            result = apply(members, participants, payload, ctx)
          } catch {
            continue
          }
          const ids = result.members.map((entry) => entry.id)
          expect(new Set(ids).size).toBe(ids.length)
          for (const id of result.participants) expect(Number(id)).toBeGreaterThan(0)
        }
      }),
      RUNS,
    )
  })

  it('reads any value of a push field by the tolerant value rules', () => {
    fc.assert(
      fc.property(push, (value) => {
        expect(Number.isFinite(readRoomId(value))).toBe(true)
        expect(readPositiveAssetId(value)).toBeGreaterThanOrEqual(0)
        expect(typeof isEmptyAccessory(value)).toBe('boolean')
        expect(typeof readFlag(value)).toBe('boolean')
        expect(['idle', 'left', 'right']).toContain(desktopStateOf(value))
        for (const kind of ['role', 'part', 'emote'] as const) expect(typeof assetName(value, kind, context(1))).toBe('string')
      }),
      { ...RUNS, examples: [[JSON.parse('{"toString": null}')]] },
    )
  })

  it('reads a tap batch of any text as distinct positive ids', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.array(fc.oneof(fc.integer({ min: -3, max: 9 }).map(String), fc.string({ maxLength: 3 }))).map((parts) => parts.join('|'))), (text) => {
        const ids = tapBatchIds(text)
        expect(new Set(ids).size).toBe(ids.length)
        for (const id of ids) expect(id).toBeGreaterThan(0)
      }),
      RUNS,
    )
  })
})
