import { describe, expect, it } from 'vitest'
import { createPanelStreamReader, MAX_PANEL_LIST, readPanelState } from './panelStream'

const state = (streamId: string, revision: number, extra: Record<string, unknown> = {}) => ({ streamId, revision, ...extra })

describe('the reader rule', () => {
  it.each([
    ['5, 7, 6 of one stream shows 5 and 7', [state('a', 5), state('a', 7), state('a', 6)], [5, 7]],
    ['an equal revision is dropped', [state('a', 5), state('a', 5)], [5]],
    ['a new stream starts over at 1', [state('a', 57), state('b', 1), state('b', 2)], [57, 1, 2]],
    ['back to the old stream starts over too', [state('a', 3), state('b', 9), state('a', 1)], [3, 9, 1]],
    ['unreadable stream positions are dropped', [state('a', Number.NaN), { revision: 1 }, state('a', 1)], [1]],
  ])('%s', (_name, input, shown) => {
    const reader = createPanelStreamReader()
    const accepted = input.map((s) => reader.accept(s)).filter((s) => s !== null)
    expect(accepted.map((s) => s.revision)).toEqual(shown)
  })

  it('drops a patch before the first state and merges only room fields after it', () => {
    const reader = createPanelStreamReader()
    expect(reader.applyPatch({ roomMode: 'owner' })).toBeNull()
    expect(reader.current()).toBeNull()
    reader.accept(state('a', 1, { activeTab: 'room', bagList: [{ asset_id: 1 }] }))
    const merged = reader.applyPatch({ roomMode: 'owner', currentRoomId: '42', activeTab: 'bag', participantsLength: 'x' })
    expect(merged).toMatchObject({ roomMode: 'owner', currentRoomId: '42', activeTab: 'room', participantsLength: 0, bagList: [{ asset_id: 1 }] })
  })
})

describe('counts updates', () => {
  const counts = (streamId: string, revision: number, local: unknown = revision) => ({ streamId, revision, localClickCount: local, cumulativeClickCount: local })
  type Message = ['state' | 'counts', Record<string, unknown>]
  it.each<[string, Message[], Array<number | null>]>([
    ['before any state it is dropped', [['counts', counts('a', 1)]], [null]],
    ['a newer one of the held stream is taken', [['state', state('a', 1)], ['counts', counts('a', 2)], ['counts', counts('a', 3)]], [2, 3]],
    ['an older or equal one is dropped', [['state', state('a', 5)], ['counts', counts('a', 5)], ['counts', counts('a', 4)]], [null, null]],
    ['one of another stream is dropped', [['state', state('a', 1)], ['counts', counts('b', 9)]], [null]],
    ['a later whole state supersedes it; one older than that state is dropped', [['state', state('a', 1)], ['counts', counts('a', 3)], ['state', state('a', 4)], ['counts', counts('a', 2)]], [3, null]],
    ['an unreadable one is dropped', [['state', state('a', 1)], ['counts', counts('a', 2, '7')], ['counts', { streamId: 'a', revision: 3 }]], [null, null]],
  ])('%s', (_name, input, taken) => {
    const reader = createPanelStreamReader()
    const out: Array<number | null> = []
    for (const [kind, message] of input) {
      if (kind === 'state') reader.accept(message)
      else out.push(reader.acceptCounts(message)?.localClickCount ?? null)
    }
    expect(out).toEqual(taken)
  })

  it('keeps the held state whole and carries the counts into it', () => {
    const reader = createPanelStreamReader()
    reader.accept(state('a', 1, { bagList: [{ asset_id: 1 }], localClickCount: 1, cumulativeClickCount: 11 }))
    expect(reader.acceptCounts(counts('a', 2, 5))).toEqual({ localClickCount: 5, cumulativeClickCount: 5 })
    expect(reader.applyPatch({ roomMode: 'owner' })).toMatchObject({ bagList: [{ asset_id: 1 }], localClickCount: 5, roomMode: 'owner' })
  })
})

describe('reading a state', () => {
  it('gives defaults for missing or wrong fields', () => {
    const read = readPanelState(
      state('a', 1, {
        activeTab: 3,
        collapsed: 'yes',
        roomMode: 'boss',
        atlasListStatus: null,
        selectedEmoteAssetIds: [1, '2', Number.NaN, 3],
        roomMembers: [{ id: 1 }, 'x', null],
        userInfo: [],
      }),
    )
    expect(read).toMatchObject({
      activeTab: 'bag',
      collapsed: false,
      petDockVisible: true,
      roomMode: 'idle',
      atlasListStatus: 'idle',
      selectedEmoteAssetIds: [1, 3],
      roomMembers: [{ id: 1 }],
      userInfo: null,
      bagList: [],
      panelUiEpoch: 0,
    })
  })

  it('cuts runaway lists to a bound', () => {
    const huge = Array.from({ length: MAX_PANEL_LIST + 10 }, (_, i) => ({ asset_id: i }))
    expect(readPanelState(state('a', 1, { bagList: huge }))?.bagList).toHaveLength(MAX_PANEL_LIST)
  })
})
