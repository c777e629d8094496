import { describe, expect, it } from 'vitest'
import { fakePanel, fakeTimersPerTest, flush } from './panel.fake'
import { openPanel } from './window'

fakeTimersPerTest()

describe('following the room', () => {
  it('a room going back to idle takes the pets away and raises the open panel; entering one does not', async () => {
    const t = fakePanel()
    await openPanel(t.panel)
    t.room.roomMode = 'owner'
    await flush()
    expect(t.deps.room.clearRoomPets).not.toHaveBeenCalled()
    const pushed = t.states.length
    t.room.roomMode = 'idle'
    await flush()
    expect(t.deps.room.clearRoomPets).toHaveBeenCalledTimes(1)
    expect(t.order.at(-1)).toBe('raise')
    expect(t.states.length).toBe(pushed + 1)
  })

  it('with the panel closed the pets still go, and nothing is raised or sent', async () => {
    const t = fakePanel()
    t.room.roomMode = 'member'
    await flush()
    t.room.roomMode = 'idle'
    await flush()
    expect(t.deps.room.clearRoomPets).toHaveBeenCalledTimes(1)
    expect(t.order).toEqual([])
    expect([t.states, t.patches]).toEqual([[], []])
  })

  it('once stopped, a change of the room sends no patch and clears nothing', async () => {
    const t = fakePanel()
    await openPanel(t.panel)
    t.stopRoom()
    t.room.roomMode = 'owner'
    await flush()
    t.room.roomMode = 'idle'
    await flush()
    expect(t.patches).toEqual([])
    expect(t.deps.room.clearRoomPets).not.toHaveBeenCalled()
  })
})
