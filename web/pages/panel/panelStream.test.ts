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
