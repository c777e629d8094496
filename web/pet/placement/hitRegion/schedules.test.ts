import { describe, expect, it, vi } from 'vitest'
import { fakeFramesPerTest, fakeRegionPage } from './regionPage.fake'
import {
  EMOTION_FAN_FOLLOW_UP_MS,
  scheduleAfterEmotionFan,
  scheduleAfterPaint,
  scheduleAfterRoomPlimsDomUpdate,
  scheduleCoalesced,
  stopTimers,
} from './schedules'

fakeFramesPerTest()

// Each pass calls afterSync, whether it sent anything or not.
const passes = (world: ReturnType<typeof fakeRegionPage>) => world.afterSync.mock.calls.length

describe('when a sync is asked for', () => {
  it('after the paint: two frames later, with or without the input regions', async () => {
    const world = fakeRegionPage()
    scheduleAfterPaint(world.sync, false)
    await vi.advanceTimersToNextFrame()
    expect(passes(world)).toBe(0)
    await vi.advanceTimersToNextFrame()
    await vi.waitFor(() => expect(passes(world)).toBe(1))
    expect(world.sent[0]!.updateNativeInput).toBe(false)
  })

  it('a burst of room updates: one sync in the next frame', async () => {
    const world = fakeRegionPage()
    for (let i = 0; i < 3; i++) scheduleCoalesced(world.sync)
    await vi.advanceTimersToNextFrame()
    await vi.waitFor(() => expect(passes(world)).toBe(1))
    scheduleCoalesced(world.sync)
    await vi.advanceTimersToNextFrame()
    await vi.waitFor(() => expect(passes(world)).toBe(2))
  })

  it('the room members drawn: in the frame after the render', async () => {
    const world = fakeRegionPage()
    scheduleAfterRoomPlimsDomUpdate(world.sync)
    await Promise.resolve()
    expect(passes(world)).toBe(0)
    await vi.advanceTimersToNextFrame()
    await vi.waitFor(() => expect(passes(world)).toBe(1))
  })

  it('the emote fan opened: after the paint, and again once the last opening settled', async () => {
    const world = fakeRegionPage()
    scheduleAfterEmotionFan(world.sync)
    await vi.advanceTimersByTimeAsync(300)
    scheduleAfterEmotionFan(world.sync)
    await vi.advanceTimersByTimeAsync(EMOTION_FAN_FOLLOW_UP_MS - 1)
    expect(passes(world)).toBe(2)
    await vi.advanceTimersByTimeAsync(1)
    expect(passes(world)).toBe(3)
  })

  it('stopping the timers drops the fan follow-up', async () => {
    const world = fakeRegionPage()
    scheduleAfterEmotionFan(world.sync)
    await vi.advanceTimersByTimeAsync(100)
    stopTimers(world.sync)
    stopTimers(world.sync)
    await vi.advanceTimersByTimeAsync(EMOTION_FAN_FOLLOW_UP_MS)
    expect(passes(world)).toBe(1)
  })
})
