// Opening a chest: the press animation, the service's opening that spends
// the clicks, the cooldown it starts, and the reward or the failure's toast.

import { nextTick } from 'vue'
import { unwrapApiData } from '../../../services/apiClient'
import { normalizeBagRarity } from '../../../services/apiShaping'
import type { ChestOpenResult } from '../../../services/apiEndpoints'
import { preloadChestDropMotionAssets } from '../../../shell/preload'
import { markAssetNew } from '../../../models/appearance/appearanceItems'
import { CHEST_CLICK_COST, ready, type ChestSide, type ChestState } from './chests'
import { showChestRewardPopup } from './rewards'

export const CHEST_COOLDOWN_MS = 1_800_000
/** From the press to the lid's open pose. */
export const CHEST_PRESS_TO_OPEN_MS = 170
/** The whole press animation; what follows the open pose's start is the button held down. */
const CHEST_PRESS_ANIMATION_MS = 480
/** The button is held down at least this long, however short that rest. */
const CHEST_PRESS_HOLD_FLOOR_MS = 280
/** The button's way back up before the press counts as over. */
const CHEST_RELEASE_MS = 220
/** From the press until the press flag goes off (530 ms). */
export const CHEST_PRESS_RELEASE_MS =
  Math.max(CHEST_PRESS_ANIMATION_MS - CHEST_PRESS_TO_OPEN_MS, CHEST_PRESS_HOLD_FLOOR_MS) + CHEST_RELEASE_MS

class ChestFailure extends Error {
  constructor(readonly kind: 'click_consume' | 'click_not_enough' | 'asset_missing') {
    super(kind)
  }
}

function later(state: ChestState, ms: number, work: () => void): void {
  const timer = setTimeout(() => {
    state.animationTimers.delete(timer)
    work()
  }, ms)
  state.animationTimers.add(timer)
}

/** The press animation; resolves when the button is back up. */
export function playPressAnimation(state: ChestState, side: ChestSide): Promise<void> {
  const sideState = state.sides[side]
  sideState.pressing = false
  sideState.opening = false
  return new Promise((resolve) => {
    void nextTick(() => {
      sideState.pressing = true
      later(state, CHEST_PRESS_TO_OPEN_MS, () => {
        sideState.opening = true
      })
      later(state, CHEST_PRESS_RELEASE_MS, () => {
        sideState.pressing = false
        resolve()
      })
    })
  })
}

const notEnoughToast = (state: ChestState) => state.options.showToast(state.options.codeError(70005, { appendCode: false }))

export async function claimChestReward(state: ChestState, side: ChestSide): Promise<void> {
  const { options, store, sides } = state
  if (options.locked()) {
    options.showToast(options.t('update_force_lock_hint'))
    return
  }
  if (state.opening.value || state.loading.value || !ready(state, side)) return
  if (!store.isLoggedIn) {
    options.tracking.reportRewardClaim()
    await options.openLoginFlow().catch((error: unknown) => console.warn('[chest] login flow failed', error))
    return
  }
  state.opening.value = true
  const animation = playPressAnimation(state, side)
  options.tracking.reportRewardClaim()
  try {
    if (store.totalClickCount < CHEST_CLICK_COST) {
      await animation
      options.tracking.reportRewardClaimFail('click_not_enough')
      notEnoughToast(state)
      return
    }
    try {
      await options.loadBagList()
      const bagBefore = [...options.bagList()]
      const includedLocal = store.localClickCount
      const result = unwrapApiData<ChestOpenResult>(await options.openChest({ place: side, click_num: store.cumulativeClickCount }))
      // The service has opened the chest: the cooldown runs whether the reward is usable or not.
      sides[side].localCooldownEnd = state.monotonicNow() + CHEST_COOLDOWN_MS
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
      await showChestRewardPopup(state, type, name, result.rarity_type, result.asset_id, bagBefore)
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
          notEnoughToast(state)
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
    state.opening.value = false
  }
}
