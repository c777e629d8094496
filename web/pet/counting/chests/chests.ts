// The chests' one state record: both sides' countdowns and press frames, the
// opening in flight, the reward popups with their timers, the countdown's
// timer, and which chests are offered and shown (computed from the store and
// what the page gave, `options`). Each step is a plain function over it.

import { computed, reactive, ref, shallowRef, watchEffect, type ComputedRef, type Ref } from 'vue'
import type { BagAsset } from '../../../services/apiShaping'
import type { GlobalStore } from '../../../models/counting/globalStore'

export const CHEST_CLICK_COST = 1000
export const CHEST_TWO_SIDES_FROM = 2000

export type ChestSide = 'left' | 'right'
export const CHEST_SIDES = ['left', 'right'] as const

/** 0 below the cost of a chest, 1 for one chest, 2 from two chests' worth. */
const chestClickBand = (total: number) => (total >= CHEST_TWO_SIDES_FROM ? 2 : total >= CHEST_CLICK_COST ? 1 : 0)

export interface ChestRewardPopup {
  id: number
  src: string
  rarity: string
  assetType: string
  isDuplicate: boolean
  shown: boolean
  label: string
}

export interface SideState {
  remaining: number
  denominator: number
  localCooldownEnd: number | null
  pressing: boolean
  opening: boolean
}

export interface ChestOptions {
  store: GlobalStore
  locked: () => boolean
  startupPending: () => boolean
  loginRefresh: () => boolean
  serverTimeConfirmed: () => boolean
  alwaysShowChest: () => boolean
  pointerOverPet: () => boolean
  serverNow: () => number
  monotonicNow?: () => number
  assetsHost: () => string
  bagList: () => readonly BagAsset[]
  loadBagList: () => Promise<void>
  /** Reloads the bag after a reward and reports a first owned item. */
  reloadBagAfterReward: () => Promise<void>
  openChest: (args: { place: ChestSide; click_num: number }) => Promise<unknown>
  resolveRewardImage: (host: string, type: string, name: string, id: unknown) => string
  persistForced: () => Promise<void>
  openLoginFlow: () => Promise<void>
  showToast: (text: string) => void
  codeError: (code: number, options: { appendCode: boolean }) => string
  t: (key: string) => string
  showApiErrorToast: (error: unknown) => void
  apiErrorCode: (error: unknown) => number | undefined
  reportAlert: (key: string) => void
  tracking: {
    reportRewardClaim(): void
    reportRewardClaimSucc(fields: { itemId: unknown; itemRarity: unknown; itemType: unknown }): void
    reportRewardClaimFail(code: string): void
  }
  onNewAssetMarked: () => void
  /** A change the hit regions must follow. */
  syncHitRegionsAfterPaint: () => void
}

type Timer = ReturnType<typeof setTimeout>

export interface ChestState {
  readonly options: ChestOptions
  readonly store: GlobalStore
  readonly monotonicNow: () => number
  readonly sides: Record<ChestSide, SideState>
  readonly opening: Ref<boolean>
  readonly popups: Ref<ChestRewardPopup[]>
  readonly popupTimers: Map<number, Timer[]>
  /** The press animation's timers. */
  readonly animationTimers: Set<Timer>
  popupSerial: number
  countdownTimer: Timer | null
  countdownRunning: boolean
  stopCountdownWatch: (() => void) | null

  readonly loading: ComputedRef<boolean>
  /** Enough clicks for a chest (or nothing to judge by yet). */
  readonly enough: ComputedRef<boolean>
  /** With one chest's worth of clicks only one chest is offered: the left one while it is ready. */
  readonly offeredSide: ComputedRef<ChestSide | null>
  readonly leftAnchorShown: ComputedRef<boolean>
  readonly rightAnchorShown: ComputedRef<boolean>
  readonly chestClickable: ComputedRef<boolean>
  /** A countdown bubble is on screen. */
  readonly bubbleShown: ComputedRef<boolean>
}

/** Whether a chest may be opened now (or is drawn as if: loading, logged out). */
export const ready = (state: ChestState, side: ChestSide) =>
  state.loading.value || !state.store.isLoggedIn || state.sides[side].remaining <= 0

export function createChestState(options: ChestOptions): ChestState {
  const store = options.store
  const side = (): SideState => ({ remaining: 0, denominator: 0, localCooldownEnd: null, pressing: false, opening: false })
  const opening = ref(false)
  const loading = computed(() => options.startupPending() || options.loginRefresh() || (store.isLoggedIn && !options.serverTimeConfirmed()))
  // The rules read the count only against its two thresholds: a key that moves
  // it without crossing one leaves them, and the page's drawing, untouched.
  const clickBand = shallowRef(0)
  watchEffect(() => void (clickBand.value = chestClickBand(store.totalClickCount)), { flush: 'sync' })
  const enough = computed(() => loading.value || !store.isLoggedIn || clickBand.value >= 1)
  const singleSide = computed(() => !loading.value && store.isLoggedIn && clickBand.value === 1)
  // The computed values below are read only once the record exists.
  const isReady = (which: ChestSide) => ready(state, which)
  const offeredSide = computed<ChestSide | null>(() => (singleSide.value ? (isReady('left') ? 'left' : 'right') : null))
  const shown = (readyNow: boolean) => enough.value && (readyNow || options.alwaysShowChest() || options.pointerOverPet())
  const leftAnchorShown = computed(() => offeredSide.value !== 'right' && shown(isReady('left')))
  const rightAnchorShown = computed(() => offeredSide.value !== 'left' && shown(isReady('right')))
  const state: ChestState = {
    options,
    store,
    monotonicNow: options.monotonicNow ?? (() => performance.now()),
    sides: reactive<Record<ChestSide, SideState>>({ left: side(), right: side() }),
    opening,
    popups: ref<ChestRewardPopup[]>([]),
    popupTimers: new Map(),
    animationTimers: new Set(),
    popupSerial: 0,
    countdownTimer: null,
    countdownRunning: false,
    stopCountdownWatch: null,
    loading,
    enough,
    offeredSide,
    leftAnchorShown,
    rightAnchorShown,
    chestClickable: computed(
      () =>
        !loading.value &&
        !opening.value &&
        enough.value &&
        ((leftAnchorShown.value && isReady('left')) || (rightAnchorShown.value && isReady('right'))),
    ),
    bubbleShown: computed(() => (leftAnchorShown.value && !isReady('left')) || (rightAnchorShown.value && !isReady('right'))),
  }
  return state
}
