import { describe, expect, it } from 'vitest'
import { fakePanel, fakeTimersPerTest, flush } from './panel.fake'
import { setRoomPetDragging } from './streaming'
import { closePanel, openPanel } from './window'

fakeTimersPerTest()

describe('streaming', () => {
  it('pushes nothing while closed, then increasing revisions of one stream while open', async () => {
    const t = fakePanel()
    t.content.bagList = [{ asset_id: 1 }]
    await flush()
    expect(t.states).toEqual([])
    await openPanel(t.panel)
    t.content.bagList = [{ asset_id: 2 }]
    await flush()
    expect(t.states.map((s) => s.revision)).toEqual([1, 2])
    expect(new Set(t.states.map((s) => s.streamId)).size).toBe(1)
    expect(t.states[1]?.bagList).toEqual([{ asset_id: 2 }])
    expect(Object.keys(t.states[0] ?? {})).toHaveLength(35)
  })

  it('reads the content only while open: a click with the panel closed costs no read or walk', async () => {
    const t = fakePanel()
    const counted = () => void (t.clicks.localClickCount += 1)
    const before = t.contentReads()
    counted()
    await flush()
    t.frame()
    expect(t.contentReads()).toBe(before)
    await openPanel(t.panel)
    const opened = t.contentReads()
    counted()
    await flush()
    t.frame()
    expect(t.contentReads()).toBe(opened)
    expect(t.states.map((s) => s.localClickCount)).toEqual([1])
    expect(t.countUpdates.map((u) => u.localClickCount)).toEqual([2])
    await closePanel(t.panel)
    const closed = t.contentReads()
    counted()
    t.content.bagList = [{ asset_id: 3 }]
    await flush()
    t.frame()
    expect(t.contentReads()).toBe(closed)
    expect(t.countUpdates).toHaveLength(1)
    await openPanel(t.panel)
    expect(t.states.at(-1)).toMatchObject({ localClickCount: 3, bagList: [{ asset_id: 3 }] })
  })

  it('sends one push with a new epoch when the panel closes, and none after', async () => {
    const t = fakePanel()
    await openPanel(t.panel)
    await closePanel(t.panel)
    t.clicks.localClickCount = 5
    await flush()
    t.frame()
    expect(t.states.map((s) => [s.revision, s.panelUiEpoch])).toEqual([
      [1, 0],
      [2, 1],
    ])
  })

  it('sends one room patch per script turn, only while open', async () => {
    const t = fakePanel()
    t.room.roomIdInput = '1'
    await flush()
    expect(t.patches).toEqual([])
    await openPanel(t.panel)
    t.room.roomIdInput = '12'
    t.room.participantsLength = 2
    await flush()
    expect(t.patches.map((p) => [p.roomIdInput, p.participantsLength])).toEqual([['12', 2]])
  })

  it('holds pushes and patches back during a room-pet drag and sends one state at the drop', async () => {
    const t = fakePanel()
    await openPanel(t.panel)
    const before = t.states.length
    setRoomPetDragging(t.panel, true)
    t.content.bagList = [{ asset_id: 3 }]
    await flush()
    t.content.bagListLoading = true
    t.room.participantsLength = 3
    await flush()
    expect(t.states.length).toBe(before)
    expect(t.patches).toEqual([])
    setRoomPetDragging(t.panel, false)
    expect(t.states.length).toBe(before + 1)
    expect(t.states.at(-1)?.participantsLength).toBe(3)
  })

  it('sends counted clicks once a frame as the next revision, and nothing a whole state already carried', async () => {
    const t = fakePanel()
    await openPanel(t.panel)
    for (let i = 0; i < 5; i += 1) t.clicks.localClickCount += 1
    t.clicks.cumulativeClickCount = 5
    t.frame()
    t.frame()
    expect(t.countUpdates).toEqual([{ streamId: t.states[0]!.streamId, revision: 2, localClickCount: 5, cumulativeClickCount: 5 }])
    t.clicks.localClickCount = 6
    t.content.bagList = [{ asset_id: 9 }]
    await flush()
    t.frame()
    expect(t.countUpdates).toHaveLength(1)
    expect(t.states.at(-1)).toMatchObject({ revision: 3, localClickCount: 6 })
  })

  it('holds counted clicks back during a room-pet drag; the drop carries them', async () => {
    const t = fakePanel()
    await openPanel(t.panel)
    setRoomPetDragging(t.panel, true)
    t.clicks.localClickCount = 4
    t.frame()
    expect(t.countUpdates).toEqual([])
    setRoomPetDragging(t.panel, false)
    expect(t.states.at(-1)?.localClickCount).toBe(4)
    t.clicks.localClickCount = 4
    t.frame()
    expect(t.countUpdates).toEqual([])
  })
})
