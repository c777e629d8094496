import { describe, expect, it, vi } from 'vitest'
import { playPressAnimation } from './claim'
import { startCountdown } from './countdown'
import { disposeChests } from './dispose'
import { chestTestWorld, loggedInCooling } from './chests.fake'
import { showChestRewardPopup } from './rewards'

const t = chestTestWorld()

describe('disposing', () => {
  it('stops the countdown, the popups and the press animation, and may run twice', async () => {
    loggedInCooling(t.world.store)
    t.world.alwaysShow = true
    const c = t.chests()
    startCountdown(c)
    await showChestRewardPopup(c, 'emote', 'happy', 'rare', 12, [])
    void playPressAnimation(c, 'right')
    await vi.advanceTimersByTimeAsync(0)
    expect([c.popups.value.length, c.popupTimers.size, c.animationTimers.size]).toEqual([1, 1, 2])
    disposeChests(c)
    disposeChests(c)
    expect(vi.getTimerCount()).toBe(0)
    expect([c.popups.value.length, c.popupTimers.size, c.animationTimers.size, c.countdownRunning]).toEqual([0, 0, 0, false])
  })
})
