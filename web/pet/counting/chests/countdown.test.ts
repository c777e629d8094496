import { describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { ready } from './chests'
import { CHEST_COOLDOWN_MS } from './claim'
import { countdownText, startCountdown } from './countdown'
import { disposeChests } from './dispose'
import { chestTestWorld, loggedInCooling, NOW } from './chests.fake'

const t = chestTestWorld()

function chests(alwaysShow = false) {
  t.world.alwaysShow = alwaysShow
  return t.chests()
}

describe('chest countdown', () => {
  it('ticks every second while a bubble shows it', async () => {
    loggedInCooling(t.world.store)
    const c = chests(true)
    startCountdown(c)
    await nextTick()
    expect(countdownText(c, 'left')).toBe('10:00')
    await vi.advanceTimersByTimeAsync(3000)
    expect(countdownText(c, 'left')).toBe('09:57')
    disposeChests(c)
    expect(vi.getTimerCount()).toBe(0)
  })

  it('wakes nobody while no bubble shows, and brings the chest back when the cooldown ends', async () => {
    loggedInCooling(t.world.store)
    const c = chests(false)
    startCountdown(c)
    await nextTick()
    expect(c.rightAnchorShown.value).toBe(false)
    expect(c.leftAnchorShown.value).toBe(false)
    const readsAtStart = t.world.clockReads
    await vi.advanceTimersByTimeAsync(599_000)
    expect(t.world.clockReads).toBe(readsAtStart)
    expect(vi.getTimerCount()).toBe(1)
    await vi.advanceTimersByTimeAsync(1000)
    expect(ready(c, 'left')).toBe(true)
    expect(c.leftAnchorShown.value).toBe(true)
    // Then one timer waits for the right chest.
    expect(vi.getTimerCount()).toBe(1)
    await vi.advanceTimersByTimeAsync(300_000)
    expect(c.rightAnchorShown.value).toBe(true)
    // Nothing left to count down: no timer at all.
    expect(vi.getTimerCount()).toBe(0)
  })

  it('shows the right time at once when the pointer comes over the pet, and ticks until it leaves', async () => {
    loggedInCooling(t.world.store)
    const c = chests(false)
    startCountdown(c)
    await nextTick()
    await vi.advanceTimersByTimeAsync(120_000)
    t.world.pointerOver.value = true
    await nextTick()
    expect(countdownText(c, 'left')).toBe('08:00')
    await vi.advanceTimersByTimeAsync(2000)
    expect(countdownText(c, 'left')).toBe('07:58')
    t.world.pointerOver.value = false
    await nextTick()
    const reads = t.world.clockReads
    await vi.advanceTimersByTimeAsync(10_000)
    expect(t.world.clockReads).toBe(reads)
  })

  it('starts counting a cooldown that arrives later, and none when logged out', async () => {
    const c = chests(true)
    startCountdown(c)
    await nextTick()
    expect(vi.getTimerCount()).toBe(0)
    t.world.store.updateUserInfo({ total_click_count: 2500, total_click_consume: 0, left_treasure_chest: NOW + CHEST_COOLDOWN_MS, right_treasure_chest: 0 } as never)
    await nextTick()
    expect(countdownText(c, 'left')).toBe('30:00')
    await vi.advanceTimersByTimeAsync(1000)
    expect(countdownText(c, 'left')).toBe('29:59')
  })
})
