import { describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { chestTestWorld, loggedInCooling, logIn } from './chests/fakeChests'
import { useChests } from './useChests'

const t = chestTestWorld()

describe('useChests', () => {
  it('binds the steps over one record: the offer follows the clicks, the hit regions follow the chests, the countdown ticks', async () => {
    logIn(t.world.store, 1500)
    const chests = t.run(() => useChests(t.world.options))
    expect([chests.leftAnchorShown.value, chests.rightAnchorShown.value, chests.chestClickable.value]).toEqual([true, false, true])
    logIn(t.world.store, 2500)
    await nextTick()
    expect(chests.rightAnchorShown.value).toBe(true)
    expect(t.world.calls.syncHitRegionsAfterPaint).toHaveBeenCalledTimes(1)
    loggedInCooling(t.world.store)
    t.world.alwaysShow = true
    chests.startCountdown()
    await nextTick()
    expect(chests.countdownText('left')).toBe('10:00')
    expect(chests.progress('left')).toBe(1)
    expect(chests.ready('left')).toBe(false)
    await vi.advanceTimersByTimeAsync(1000)
    expect(chests.countdownText('left')).toBe('09:59')
    chests.dispose()
    expect(vi.getTimerCount()).toBe(0)
  })
})
