// The reward an opening drops: its label, whether the bag held it already,
// and the popup that plays the drop and fades.

import { normalizeBagRarity, type BagAsset } from '../../../services/apiShaping'
import { CHEST_DROP_FADE_MS, CHEST_DROP_PLAY_MS, preloadChestDropMotionAssets } from '../../../shell/preload'
import { isPlaceholderAssetId, normalizeAppearanceType, stripPngSuffix } from '../../../models/appearance/appearanceItems'
import type { ChestState } from './chests'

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

export function removePopup(state: ChestState, id: number): void {
  state.popups.value = state.popups.value.filter((popup) => popup.id !== id)
  for (const timer of state.popupTimers.get(id) ?? []) clearTimeout(timer)
  state.popupTimers.delete(id)
}

export async function showChestRewardPopup(
  state: ChestState,
  assetType: unknown,
  assetName: unknown,
  rarity: unknown,
  assetId: unknown,
  bagBefore: readonly BagAsset[],
): Promise<void> {
  const options = state.options
  const name = String(assetName ?? '').trim()
  const type = String(assetType ?? '').trim().toLowerCase()
  if (name === '' || type === '') return
  const isDuplicate = isDuplicateReward(bagBefore, type, name, assetId)
  const src = options.resolveRewardImage(options.assetsHost(), type, name, assetId)
  const level = normalizeBagRarity(rarity)
  await preloadChestDropMotionAssets({ rarity: level, prizeSrc: src })
  state.popupSerial += 1
  const id = state.popupSerial
  state.popups.value = [...state.popups.value, { id, src, rarity: level, assetType: type, isDuplicate, shown: false, label: options.t(rewardLabelKey(type, isDuplicate)) }]
  options.syncHitRegionsAfterPaint()
  state.popupTimers.set(id, [
    setTimeout(() => {
      state.popups.value = state.popups.value.map((popup) => (popup.id === id ? { ...popup, shown: true } : popup))
    }, CHEST_DROP_PLAY_MS),
    setTimeout(() => removePopup(state, id), CHEST_DROP_PLAY_MS + CHEST_DROP_FADE_MS),
  ])
}
