import { describe, expect, it, vi } from 'vitest'
import { MEMBER_INPUT, MEMBER_VISUAL, OWN_INPUT, OWN_VISUAL, fakeFramesPerTest, fakeRegionPage } from './regionPage.fake'
import {
  beginMemberDragFreeze,
  beginMemberSnapFreeze,
  beginOwnDragFreeze,
  beginOwnSnapFreeze,
  endMemberDragFreeze,
  endOwnDragFreeze,
  followMemberDrag,
  followOwnDrag,
} from './freezes'
import { requestSync } from './queue'

fakeFramesPerTest()

// The own pet's padded parts span 14,6..196,158: on the 16 px grid 0,0..208,160.
const OWN_FROZEN = { left: 0, top: 0, width: 208, height: 160 }
// The member's pet padded by 18 spans 482,82..598,198: on the grid 480,80..608,208.
const MEMBER_FROZEN = { left: 480, top: 80, width: 128, height: 128 }

const lastSent = (world: ReturnType<typeof fakeRegionPage>) => world.sent[world.sent.length - 1]!

describe('the drag freezes', () => {
  it('the own pet held: one grid rectangle in place of its parts, until the drag ends', async () => {
    const world = fakeRegionPage()
    beginOwnDragFreeze(world.sync)
    await requestSync(world.sync)
    expect(lastSent(world).regions).toEqual([OWN_FROZEN, MEMBER_VISUAL])
    expect(lastSent(world).inputRegions).toEqual([OWN_FROZEN, MEMBER_INPUT])
    endOwnDragFreeze(world.sync)
    await requestSync(world.sync)
    expect(lastSent(world).regions).toEqual([...OWN_VISUAL, MEMBER_VISUAL])
    expect(lastSent(world).inputRegions).toEqual([...OWN_INPUT, MEMBER_INPUT])
  })

  it('follows the drag once a frame with the last delta, without the input overlay, and not within a grid cell', async () => {
    const world = fakeRegionPage()
    beginOwnDragFreeze(world.sync)
    await requestSync(world.sync)
    followOwnDrag(world.sync, 5, 0)
    followOwnDrag(world.sync, 20, 0)
    await vi.advanceTimersToNextFrame()
    await vi.waitFor(() => expect(world.sent).toHaveLength(2))
    expect(lastSent(world)).toMatchObject({ regions: [{ left: 32, top: 0, width: 192, height: 160 }, MEMBER_VISUAL], updateNativeInput: false })
    followOwnDrag(world.sync, 21, 0)
    await vi.advanceTimersToNextFrame()
    await vi.advanceTimersByTimeAsync(0)
    expect(world.afterSync).toHaveBeenCalledTimes(2)
  })

  it('the glide to the snapped place covers the whole path', async () => {
    const world = fakeRegionPage()
    beginOwnSnapFreeze(world.sync, 100, 40)
    await requestSync(world.sync)
    // 14,6..296,198 on the grid.
    expect(lastSent(world).regions[0]).toEqual({ left: 0, top: 0, width: 304, height: 208 })
  })

  it('a member held: its grid rectangle with its id stands for it, the others stay as drawn', async () => {
    const world = fakeRegionPage()
    beginMemberDragFreeze(world.sync, world.member)
    await requestSync(world.sync)
    expect(lastSent(world).regions).toEqual([...OWN_VISUAL, MEMBER_FROZEN])
    expect(lastSent(world).inputRegions).toEqual([...OWN_INPUT, { ...MEMBER_FROZEN, memberId: 7 }])
  })

  it("a member's glide starts where the drag left it", async () => {
    const world = fakeRegionPage()
    beginMemberDragFreeze(world.sync, world.member)
    followMemberDrag(world.sync, 40, 0)
    await vi.advanceTimersToNextFrame()
    beginMemberSnapFreeze(world.sync, 0, 60)
    await requestSync(world.sync)
    // 522,82..638,198 and 60 lower: 522,82..638,258 on the grid.
    expect(lastSent(world).regions[2]).toEqual({ left: 512, top: 80, width: 128, height: 192 })
  })

  it('an ended drag moves nothing in the frame it had asked for', async () => {
    const world = fakeRegionPage()
    beginMemberDragFreeze(world.sync, world.member)
    followMemberDrag(world.sync, 40, 0)
    endMemberDragFreeze(world.sync)
    await vi.advanceTimersToNextFrame()
    await vi.advanceTimersByTimeAsync(0)
    expect(world.afterSync).not.toHaveBeenCalled()
  })
})
