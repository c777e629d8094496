// The tests' chests: a fresh click store, the pointer over the pet, a server
// clock that counts its reads, and the page's calls as spies.

import { afterEach, beforeEach, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { effectScope, ref, type EffectScope } from 'vue'
import { useGlobalStore } from '../../../models/counting/globalStore'
import { createChestState, type ChestOptions } from './chests'

export const NOW = 1_700_000_000_000

export function fakeChestWorld() {
  setActivePinia(createPinia())
  const store = useGlobalStore()
  const world = {
    store,
    pointerOver: ref(false),
    alwaysShow: false,
    clockReads: 0,
    calls: {
      showToast: vi.fn(),
      reportRewardClaimFail: vi.fn(),
      reportRewardClaimSucc: vi.fn(),
      onNewAssetMarked: vi.fn(),
      syncHitRegionsAfterPaint: vi.fn(),
    },
  }
  const options: ChestOptions = {
    store,
    locked: () => false,
    startupPending: () => false,
    loginRefresh: () => false,
    serverTimeConfirmed: () => true,
    alwaysShowChest: () => world.alwaysShow,
    pointerOverPet: () => world.pointerOver.value,
    serverNow: () => {
      world.clockReads += 1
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
    showToast: world.calls.showToast,
    codeError: (code) => `error ${code}`,
    t: (key) => key,
    showApiErrorToast: () => {},
    apiErrorCode: () => undefined,
    reportAlert: () => {},
    tracking: { reportRewardClaim: () => {}, reportRewardClaimSucc: world.calls.reportRewardClaimSucc, reportRewardClaimFail: world.calls.reportRewardClaimFail },
    onNewAssetMarked: world.calls.onNewAssetMarked,
    syncHitRegionsAfterPaint: world.calls.syncHitRegionsAfterPaint,
  }
  return Object.assign(world, { options })
}

/** A user with `clicks` clicks whose chests cool down until the given times (0: ready). */
export function logIn(store: ReturnType<typeof useGlobalStore>, clicks: number, left = 0, right = 0): void {
  store.updateUserInfo({ total_click_count: clicks, total_click_consume: 0, left_treasure_chest: left, right_treasure_chest: right } as never)
}

/** A user with 2500 clicks (both chests offered) whose chests cool down for another 10 and 15 minutes. */
export const loggedInCooling = (store: ReturnType<typeof useGlobalStore>) => logIn(store, 2500, NOW + 600_000, NOW + 900_000)

/** Each test of the file gets a fresh world on fake timers from NOW, and an effect scope stopped after it. */
export function chestTestWorld() {
  let world: ReturnType<typeof fakeChestWorld>
  let scope: EffectScope
  beforeEach(() => {
    vi.useFakeTimers({ now: NOW })
    world = fakeChestWorld()
    scope = effectScope()
  })
  afterEach(() => {
    scope.stop()
    vi.useRealTimers()
  })
  return {
    get world() {
      return world
    },
    /** Runs `make` inside the test's scope. */
    run: <T>(make: () => T): T => scope.run(make)!,
    /** The chests' record over the world's options, some replaced. */
    chests: (overrides: Partial<ChestOptions> = {}) => scope.run(() => createChestState({ ...world.options, ...overrides }))!,
  }
}
