// The frame's one decision: whether selecting a character skin or applying a
// preset must first be confirmed because role-bound emotes would be dropped.

import {
  emoteRoleIdFor,
  matchesSavedPreset,
  needsRoleSwitchConfirm,
  resolveAssetRoleId,
  splitEmotesByRole,
  type AppearanceItem,
} from '../../models/appearance/appearanceItems'
import { normalizeBagRoleId } from '../../services/apiShaping'
import { getUserAccessoryAssetId, getUserCharacterAssetId } from '../../services/appearanceAssets'

export interface RoleSwitchContext {
  isLoggedIn: boolean
  userInfo: Record<string, unknown> | null
  selectedRoleId: string
  selectedEmoteAssetIds: readonly number[]
  bagList: readonly AppearanceItem[]
  presetList: readonly Record<string, unknown>[]
}

export type RoleSwitchSelection =
  | { event: 'select-appearance'; item: Record<string, unknown> }
  | { event: 'apply-preset'; preset: Record<string, unknown> }


/** The role a selection moves to, or null when it is no character change at all. */
export function targetRoleOf(selection: RoleSwitchSelection, bag: readonly AppearanceItem[]): string | null {
  if (selection.event === 'select-appearance') {
    if (selection.item.asset_type !== 'character_skin') return null
    return normalizeBagRoleId(selection.item.role_id)
  }
  const entry = bag.find((item) => item.asset_type === 'character_skin' && item.asset_id === selection.preset.character_asset_id)
  return entry ? normalizeBagRoleId(resolveAssetRoleId(entry)) : '0'
}

export function shouldConfirmRoleSwitch(selection: RoleSwitchSelection, ctx: RoleSwitchContext, storage?: Pick<Storage, 'getItem' | 'setItem'> | null): boolean {
  const target = targetRoleOf(selection, ctx.bagList)
  if (target === null) return false
  const current = emoteRoleIdFor({ isLoggedIn: ctx.isLoggedIn, userRoleId: ctx.userInfo?.role_id, selectedRoleId: ctx.selectedRoleId })
  const appearanceSaved =
    ctx.isLoggedIn &&
    matchesSavedPreset({
      characterAssetId: getUserCharacterAssetId(ctx.userInfo),
      accessoryAssetId: getUserAccessoryAssetId(ctx.userInfo),
      emoteAssetIds: ctx.selectedEmoteAssetIds,
      presets: ctx.presetList,
    })
  return needsRoleSwitchConfirm(
    {
      roleChanged: target !== current,
      hasExclusiveEmotes: splitEmotesByRole(ctx.selectedEmoteAssetIds, ctx.bagList).exclusive.length > 0,
      appearanceSaved,
    },
    storage,
  )
}
