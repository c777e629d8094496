import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { effectScope, nextTick, ref } from 'vue'
import { useGlobalStore, type GlobalStore } from '../../models/counting/globalStore'
import { CHEST_COOLDOWN_MS, useChests, type ChestOptions } from './useChests'

const NOW = 1_700_000_000_000
let store: GlobalStore
let pointerOver: ReturnType<typeof ref<boolean>>
let clockReads: number
let scope: ReturnType<typeof effectScope>

function chests(alwaysShow = false) {
  const noop = () => {}
  const options: ChestOptions = {
    store,
    locked: () => false,
    startupPending: () => false,
    loginRefresh: () => false,
    serverTimeConfirmed: () => true,
    alwaysShowChest: () => alwaysShow,
    pointerOverPet: () => pointerOver.value === true,
    serverNow: () => {
      clockReads += 1
      return Date.now()
    },
    assetsHost: () => '',
    bagList: () => [],
    loadBagList: async () => {},
    reloadBagAfterReward: async () => {},
    openChest: async () => ({}),
    resolveRewardImage: () => '',
    persistForced: async () => {},
    openLoginFlow: async () => {},
    showToast: noop,
    codeError: () => '',
    t: (key) => key,
    showApiErrorToast: noop,
    apiErrorCode: () => undefined,
    reportAlert: noop,
    tracking: { reportRewardClaim: noop, reportRewardClaimSucc: noop, reportRewardClaimFail: noop },
    onNewAssetMarked: noop,
    syncHitRegionsAfterPaint: noop,
  }
  return scope.run(() => useChests(options))!
}

/** A user with 2500 clicks (both chests offered) whose chests cool down for another 10 and 15 minutes. */
function loggedInCooling() {
  store.updateUserInfo({ total_click_count: 2500, total_click_consume: 0, left_treasure_chest: NOW + 600_000, right_treasure_chest: NOW + 900_000 } as never)
}

beforeEach(() => {
  vi.useFakeTimers({ now: NOW })
  setActivePinia(createPinia())
  store = useGlobalStore()
  pointerOver = ref(false)
  clockReads = 0
  scope = effectScope()
})

afterEach(() => {
  scope.stop()
  vi.useRealTimers()
})

describe('chest countdown', () => {
  it('ticks every second while a bubble shows it', async () => {
    loggedInCooling()
    const c = chests(true)
    c.startCountdown()
    await nextTick()
    expect(c.countdownText('left')).toBe('10:00')
    await vi.advanceTimersByTimeAsync(3000)
    expect(c.countdownText('left')).toBe('09:57')
    c.dispose()
    expect(vi.getTimerCount()).toBe(0)
  })

  it('wakes nobody while no bubble shows, and brings the chest back when the cooldown ends', async () => {
    loggedInCooling()
    const c = chests(false)
    c.startCountdown()
    await nextTick()
    expect(c.rightAnchorShown.value).toBe(false)
    expect(c.leftAnchorShown.value).toBe(false)
    const readsAtStart = clockReads
    await vi.advanceTimersByTimeAsync(599_000)
    expect(clockReads).toBe(readsAtStart)
    expect(vi.getTimerCount()).toBe(1)
    await vi.advanceTimersByTimeAsync(1000)
    expect(c.ready('left')).toBe(true)
    expect(c.leftAnchorShown.value).toBe(true)
    // Then one timer waits for the right chest.
    expect(vi.getTimerCount()).toBe(1)
    await vi.advanceTimersByTimeAsync(300_000)
    expect(c.rightAnchorShown.value).toBe(true)
    // Nothing left to count down: no timer at all.
    expect(vi.getTimerCount()).toBe(0)
  })

  it('shows the right time at once when the pointer comes over the pet, and ticks until it leaves', async () => {
    loggedInCooling()
    const c = chests(false)
    c.startCountdown()
    await nextTick()
    await vi.advanceTimersByTimeAsync(120_000)
    pointerOver.value = true
    await nextTick()
    expect(c.countdownText('left')).toBe('08:00')
    await vi.advanceTimersByTimeAsync(2000)
    expect(c.countdownText('left')).toBe('07:58')
    pointerOver.value = false
    await nextTick()
    const reads = clockReads
    await vi.advanceTimersByTimeAsync(10_000)
    expect(clockReads).toBe(reads)
  })

  it('starts counting a cooldown that arrives later, and none when logged out', async () => {
    const c = chests(true)
    c.startCountdown()
    await nextTick()
    expect(vi.getTimerCount()).toBe(0)
    store.updateUserInfo({ total_click_count: 2500, total_click_consume: 0, left_treasure_chest: NOW + CHEST_COOLDOWN_MS, right_treasure_chest: 0 } as never)
    await nextTick()
    expect(c.countdownText('left')).toBe('30:00')
    await vi.advanceTimersByTimeAsync(1000)
    expect(c.countdownText('left')).toBe('29:59')
  })
})
