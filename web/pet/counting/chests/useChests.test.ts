import { describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick } from 'vue'
import { chestTestWorld, loggedInCooling, logIn, NOW } from './chests.fake'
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

  it('stops its countdown and press animation with the scope it runs in, and a dispose after that is harmless', async () => {
    // The left chest counts down; the right one opens.
    logIn(t.world.store, 2500, NOW + 600_000, 0)
    t.world.alwaysShow = true
    const scope = effectScope()
    const chests = scope.run(() => useChests({ ...t.world.options, openChest: async () => ({ code: 0, data: {} }) }))!
    chests.startCountdown()
    void chests.claimChestReward('right')
    await vi.advanceTimersByTimeAsync(0)
    expect(chests.sides.right.pressing).toBe(true)
    expect(vi.getTimerCount()).toBe(3)
    scope.stop()
    expect(vi.getTimerCount()).toBe(0)
    chests.dispose()
    expect(chests.popups.value).toEqual([])
  })
})
