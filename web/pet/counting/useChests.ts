// The two reward chests beside the pet: their countdowns on the server clock,
// which of them are offered, and the opening that spends 1000 clicks and
// shows the reward.

import { computed, nextTick, reactive, ref, shallowRef, watch, watchEffect } from 'vue'
import { unwrapApiData } from '../../services/apiClient'
import { normalizeBagRarity, type BagAsset } from '../../services/apiShaping'
import type { ChestOpenResult } from '../../services/apiEndpoints'
import { CHEST_DROP_FADE_MS, CHEST_DROP_PLAY_MS, preloadChestDropMotionAssets } from '../../shell/preload'
import { isPlaceholderAssetId, markAssetNew, normalizeAppearanceType, stripPngSuffix } from '../../models/appearance/appearanceItems'
import { formatCountdown } from '../widgets/countdownBubble'
import type { GlobalStore } from '../../models/counting/globalStore'

export const CHEST_COOLDOWN_MS = 1_800_000
export const CHEST_CLICK_COST = 1000
export const CHEST_TWO_SIDES_FROM = 2000
export const CHEST_TICK_MS = 1000
/** The longest a hidden countdown sleeps before looking at the clock again. */
export const CHEST_LONGEST_WAIT_MS = 600_000
export const CHEST_PRESS_TO_OPEN_MS = 170
export const CHEST_PRESS_RELEASE_MS = Math.max(480 - 170, 280) + 220

export type ChestSide = 'left' | 'right'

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

interface SideState {
  remaining: number
  denominator: number
  localCooldownEnd: number | null
  pressing: boolean
  opening: boolean
}

class ChestFailure extends Error {
  constructor(readonly kind: 'click_consume' | 'click_not_enough' | 'asset_missing') {
    super(kind)
  }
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

export function rewardLabelKey(type: string, isDuplicate: boolean): string {
  if (isDuplicate) return 'reward_item_duplicate'
  switch (normalizeAppearanceType(type)) {
    case 'character_skin':
      return 'reward_item_new_character'
    case 'accessory':
      return 'reward_item_new_accessory'
    case 'emote':
      return 'reward_item_new_emote'
    default:
      return 'reward_item_new'
  }
}

/** Whether the bag (as it was before the opening) already held the reward. */
export function isDuplicateReward(bag: readonly BagAsset[], type: string, name: string, assetId: unknown): boolean {
  if (typeof assetId === 'number' && Number.isFinite(assetId) && assetId > 0 && !isPlaceholderAssetId(assetId)) {
    if (bag.some((item) => item.asset_id === assetId && Number(item.quantity) > 0)) return true
  }
  const key = stripPngSuffix(name).toLowerCase()
  const wanted = normalizeAppearanceType(type)
  return bag.some((item) => {
    if (!(Number(item.quantity) > 0) || stripPngSuffix(item.asset_name).toLowerCase() !== key) return false
    const own = normalizeAppearanceType(item.asset_type)
    return wanted === null || own === null || own === wanted
  })
}

export function useChests(options: ChestOptions) {
  const monotonicNow = options.monotonicNow ?? (() => performance.now())
  const sides = reactive<Record<ChestSide, SideState>>({
    left: { remaining: 0, denominator: 0, localCooldownEnd: null, pressing: false, opening: false },
    right: { remaining: 0, denominator: 0, localCooldownEnd: null, pressing: false, opening: false },
  })
  const opening = ref(false)
  const popups = ref<ChestRewardPopup[]>([])
  let popupSerial = 0
  const popupTimers = new Map<number, Array<ReturnType<typeof setTimeout>>>()
  const animationTimers = new Set<ReturnType<typeof setTimeout>>()
  let countdownTimer: ReturnType<typeof setTimeout> | null = null

  const store = options.store

  function refreshChestCountdowns(): void {
    if (!store.isLoggedIn) {
      for (const side of ['left', 'right'] as const) Object.assign(sides[side], { remaining: 0, denominator: 0 })
      return
    }
    if (!options.serverTimeConfirmed()) return
    const now = options.serverNow()
    for (const side of ['left', 'right'] as const) {
      const state = sides[side]
      let remaining: number
      if (state.localCooldownEnd !== null) {
        remaining = Math.max(0, state.localCooldownEnd - monotonicNow())
      } else {
        const raw = Number(store.userInfo?.[`${side}_treasure_chest`])
        const from = Number.isFinite(raw) && raw > 0 ? Math.floor(raw) : 0
        remaining = Math.max(0, from - now)
      }
      state.remaining = remaining
      if (remaining <= 0) state.denominator = 0
      else if (state.denominator === 0 || remaining > state.denominator + 500) state.denominator = remaining
    }
  }

  const loading = computed(() => options.startupPending() || options.loginRefresh() || (store.isLoggedIn && !options.serverTimeConfirmed()))
  const ready = (side: ChestSide) => loading.value || !store.isLoggedIn || sides[side].remaining <= 0
  // The rules read the count only against its two thresholds: a key that moves
  // it without crossing one leaves them, and the page's drawing, untouched.
  const clickBand = shallowRef(0)
  watchEffect(() => void (clickBand.value = chestClickBand(store.totalClickCount)), { flush: 'sync' })
  const enough = computed(() => loading.value || !store.isLoggedIn || clickBand.value >= 1)
  const singleSide = computed(() => !loading.value && store.isLoggedIn && clickBand.value === 1)
  const offeredSide = computed<ChestSide | null>(() => (singleSide.value ? (ready('left') ? 'left' : 'right') : null))
  const shown = (isReady: boolean) => enough.value && (isReady || options.alwaysShowChest() || options.pointerOverPet())
  const leftAnchorShown = computed(() => offeredSide.value !== 'right' && shown(ready('left')))
  const rightAnchorShown = computed(() => offeredSide.value !== 'left' && shown(ready('right')))
  const chestClickable = computed(
    () =>
      !loading.value &&
      !opening.value &&
      enough.value &&
      ((leftAnchorShown.value && ready('left')) || (rightAnchorShown.value && ready('right'))),
  )
  watch([leftAnchorShown, rightAnchorShown], () => options.syncHitRegionsAfterPaint())

  const progress = (side: ChestSide) => {
    const { remaining, denominator } = sides[side]
    return remaining > 0 && denominator > 0 ? Math.min(1, Math.max(0, remaining / denominator)) : 0
  }
  const countdownText = (side: ChestSide) => (!store.isLoggedIn || ready(side) ? '' : formatCountdown(sides[side].remaining))

  const later = (ms: number, work: () => void) => {
    const timer = setTimeout(() => {
      animationTimers.delete(timer)
      work()
    }, ms)
    animationTimers.add(timer)
  }

  /** The press animation; resolves when the button is back up. */
  function playPressAnimation(side: ChestSide): Promise<void> {
    const state = sides[side]
    state.pressing = false
    state.opening = false
    return new Promise((resolve) => {
      void nextTick(() => {
        state.pressing = true
        later(CHEST_PRESS_TO_OPEN_MS, () => {
          state.opening = true
        })
        later(CHEST_PRESS_RELEASE_MS, () => {
          state.pressing = false
          resolve()
        })
      })
    })
  }

  function removePopup(id: number): void {
    popups.value = popups.value.filter((popup) => popup.id !== id)
    for (const timer of popupTimers.get(id) ?? []) clearTimeout(timer)
    popupTimers.delete(id)
  }

  async function showChestRewardPopup(assetType: unknown, assetName: unknown, rarity: unknown, assetId: unknown, bagBefore: readonly BagAsset[]) {
    const name = String(assetName ?? '').trim()
    const type = String(assetType ?? '').trim().toLowerCase()
    if (name === '' || type === '') return
    const isDuplicate = isDuplicateReward(bagBefore, type, name, assetId)
    const src = options.resolveRewardImage(options.assetsHost(), type, name, assetId)
    const level = normalizeBagRarity(rarity)
    await preloadChestDropMotionAssets({ rarity: level, prizeSrc: src })
    popupSerial += 1
    const id = popupSerial
    popups.value = [...popups.value, { id, src, rarity: level, assetType: type, isDuplicate, shown: false, label: options.t(rewardLabelKey(type, isDuplicate)) }]
    options.syncHitRegionsAfterPaint()
    popupTimers.set(id, [
      setTimeout(() => {
        popups.value = popups.value.map((popup) => (popup.id === id ? { ...popup, shown: true } : popup))
      }, CHEST_DROP_PLAY_MS),
      setTimeout(() => removePopup(id), CHEST_DROP_PLAY_MS + CHEST_DROP_FADE_MS),
    ])
  }

  const notEnoughToast = () => options.showToast(options.codeError(70005, { appendCode: false }))

  async function claimChestReward(side: ChestSide): Promise<void> {
    if (options.locked()) {
      options.showToast(options.t('update_force_lock_hint'))
      return
    }
    if (opening.value || loading.value || !ready(side)) return
    if (!store.isLoggedIn) {
      options.tracking.reportRewardClaim()
      await options.openLoginFlow().catch((error: unknown) => console.warn('[chest] login flow failed', error))
      return
    }
    opening.value = true
    const animation = playPressAnimation(side)
    options.tracking.reportRewardClaim()
    try {
      if (store.totalClickCount < CHEST_CLICK_COST) {
        await animation
        options.tracking.reportRewardClaimFail('click_not_enough')
        notEnoughToast()
        return
      }
      try {
        await options.loadBagList()
        const bagBefore = [...options.bagList()]
        const includedLocal = store.localClickCount
        const result = unwrapApiData<ChestOpenResult>(await options.openChest({ place: side, click_num: store.cumulativeClickCount }))
        // The service has opened the chest: the cooldown runs whether the reward is usable or not.
        sides[side].localCooldownEnd = monotonicNow() + CHEST_COOLDOWN_MS
        sides[side].remaining = sides[side].denominator = CHEST_COOLDOWN_MS
        const consume = Math.max(0, Math.floor(Number(result?.click_consume)))
        if (!Number.isFinite(consume) || consume === 0) throw new ChestFailure('click_consume')
        if (store.totalClickCount < consume) throw new ChestFailure('click_not_enough')
        store.applyChestClickConsume(consume, includedLocal)
        void options.persistForced()
        const name = String(result.asset_name ?? '').trim()
        const type = String(result.asset_type ?? '').trim()
        if (name === '' || type === '') throw new ChestFailure('asset_missing')
        const prizeSrc = options.resolveRewardImage(options.assetsHost(), type, name, result.asset_id)
        void preloadChestDropMotionAssets({ prizeSrc, rarity: normalizeBagRarity(result.rarity_type) })
        await animation
        options.tracking.reportRewardClaimSucc({ itemId: result.asset_id, itemRarity: result.rarity_type, itemType: type })
        await showChestRewardPopup(type, name, result.rarity_type, result.asset_id, bagBefore)
        if (typeof result.asset_id === 'number' && Number.isFinite(result.asset_id) && result.asset_id > 0) {
          markAssetNew(result.asset_id)
          options.onNewAssetMarked()
        }
        await options.reloadBagAfterReward()
      } catch (error) {
        await animation.catch(() => {})
        if (error instanceof ChestFailure) {
          if (error.kind === 'click_consume') {
            options.tracking.reportRewardClaimFail('click_consume_invalid')
            options.showToast('click_consume error')
          } else if (error.kind === 'click_not_enough') {
            options.tracking.reportRewardClaimFail('click_not_enough')
            notEnoughToast()
          } else {
            options.tracking.reportRewardClaimFail('asset_missing')
            options.showToast(options.t('reward_asset_missing'))
          }
          return
        }
        console.warn('[chest] openChest failed', error)
        options.reportAlert('reward:claim_failed')
        const code = options.apiErrorCode(error)
        options.tracking.reportRewardClaimFail(code === undefined ? 'api_error' : String(code))
        options.showApiErrorToast(error)
      }
    } finally {
      sides[side].pressing = false
      sides[side].opening = false
      opening.value = false
    }
  }

  /** Forgets both local cooldowns (a change of the login state). */
  function dropLocalCooldowns(): void {
    sides.left.localCooldownEnd = null
    sides.right.localCooldownEnd = null
  }

  // The countdown ticks every second only while a bubble shows it. Otherwise
  // one timer waits for the nearest cooldown's end, when a chest comes back.
  const bubbleShown = computed(
    () => (leftAnchorShown.value && !ready('left')) || (rightAnchorShown.value && !ready('right')),
  )

  function armCountdown(): void {
    if (countdownTimer !== null) clearTimeout(countdownTimer)
    countdownTimer = null
    if (!countdownRunning || !store.isLoggedIn) return
    let wait = CHEST_TICK_MS
    if (!bubbleShown.value) {
      const pending = [sides.left.remaining, sides.right.remaining].filter((ms) => ms > 0)
      if (pending.length === 0) return
      wait = Math.min(Math.max(Math.min(...pending), 1), CHEST_LONGEST_WAIT_MS)
    }
    countdownTimer = setTimeout(() => {
      countdownTimer = null
      refreshChestCountdowns()
      armCountdown()
    }, wait)
  }

  let countdownRunning = false
  let stopCountdownWatch: (() => void) | null = null

  function startCountdown(): void {
    stopCountdown()
    countdownRunning = true
    // What moves a cooldown's end: the login, the user's chest times, the server clock, an opening.
    stopCountdownWatch = watch(
      () => [
        store.isLoggedIn,
        store.userInfo?.left_treasure_chest,
        store.userInfo?.right_treasure_chest,
        options.serverTimeConfirmed(),
        sides.left.localCooldownEnd,
        sides.right.localCooldownEnd,
        bubbleShown.value,
      ],
      () => {
        refreshChestCountdowns()
        armCountdown()
      },
    )
    refreshChestCountdowns()
    armCountdown()
  }

  function stopCountdown(): void {
    countdownRunning = false
    stopCountdownWatch?.()
    stopCountdownWatch = null
    if (countdownTimer !== null) clearTimeout(countdownTimer)
    countdownTimer = null
  }

  function dispose(): void {
    stopCountdown()
    for (const id of [...popupTimers.keys()]) removePopup(id)
    popups.value = []
    for (const timer of animationTimers) clearTimeout(timer)
    animationTimers.clear()
  }

  return {
    sides,
    opening,
    popups,
    loading,
    enough,
    ready,
    leftAnchorShown,
    rightAnchorShown,
    chestClickable,
    progress,
    countdownText,
    refreshChestCountdowns,
    claimChestReward,
    dropLocalCooldowns,
    startCountdown,
    stopCountdown,
    dispose,
  }
}

export type Chests = ReturnType<typeof useChests>
