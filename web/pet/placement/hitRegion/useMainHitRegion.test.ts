import { describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { MEMBER_VISUAL, OWN_VISUAL, fakeFramesPerTest, fakeRegionPage } from './regionPage.fake'
import { EMOTION_FAN_FOLLOW_UP_MS, useMainHitRegion } from './useMainHitRegion'

fakeFramesPerTest()

describe('useMainHitRegion', () => {
  it('ends its timers and the member freeze with the scope that created it', async () => {
    const world = fakeRegionPage()
    const scope = effectScope()
    const hit = scope.run(() => useMainHitRegion(world.options))!
    hit.scheduleSyncHitRegionAfterEmotionFan()
    await vi.advanceTimersByTimeAsync(100)
    hit.beginRoomPlimDragHitFreeze(world.member)
    hit.followRoomPlimDragHitByDelta(40, 0)
    scope.stop()
    await vi.advanceTimersByTimeAsync(EMOTION_FAN_FOLLOW_UP_MS)
    expect(world.afterSync).toHaveBeenCalledTimes(1)
    // The member is measured as drawn again; stopping by hand as well is harmless.
    hit.endRoomPlimDragHitFreeze()
    hit.disposeEmotionFanSyncTimer()
    world.flags.chestOnly = true
    await hit.syncMainHitRegion()
    expect(world.sent[world.sent.length - 1]!.regions).toEqual([...OWN_VISUAL, MEMBER_VISUAL])
  })

  it('outside a component its timers stop by hand', async () => {
    const world = fakeRegionPage()
    const hit = useMainHitRegion(world.options)
    hit.scheduleSyncHitRegionAfterEmotionFan()
    await vi.advanceTimersByTimeAsync(100)
    hit.disposeEmotionFanSyncTimer()
    await vi.advanceTimersByTimeAsync(EMOTION_FAN_FOLLOW_UP_MS)
    expect(world.afterSync).toHaveBeenCalledTimes(1)
  })
})
