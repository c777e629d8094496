// What a chosen bag or atlas item does to the worn look, decided over plain
// data: the look to send (or the guest's new local look), a refusal for an
// item of another role, or nothing. Also the checks of an emote reorder and
// the assets that grew between two bags.

import {
  MAX_EQUIPPED_EMOTES,
  emoteRoleIdFor,
  isPlaceholderAssetId,
  normalizeAppearanceType,
  resolveAssetRoleId,
  splitEmotesByRole,
  stripPngSuffix,
  type AppearanceItem,
} from '../../models/appearance/appearanceItems'

export interface WornAppearance {
  characterId: number
  accessoryId: number
  /** Accessory key without ".png"; "" when none. */
  accessoryKey: string
  emoteIds: number[]
}

export interface ChoiceContext {
  loggedIn: boolean
  worn: WornAppearance
  selectedRoleId: string
  /** The user's role_id (logged in). */
  userRoleId: unknown
  bag: readonly AppearanceItem[]
}

export type AppearanceChoice =
  | { kind: 'none' }
  | { kind: 'wrong-role' }
  | {
      kind: 'change'
      part: 'character_skin' | 'accessory' | 'emote'
      look: { character_asset_id: number; accessory_asset_id: number; emote_asset_ids: number[] }
      /** Key of the new skin, or of the accessory put on ("" when taken off). */
      key: string
      /** Put on or added (tracked); false for taking off or removing. */
      added: boolean
    }

const hasId = (id: unknown): id is number => typeof id === 'number' && Number.isFinite(id) && id > 0

export function currentRoleOf(context: ChoiceContext): string {
  return emoteRoleIdFor({ isLoggedIn: context.loggedIn, userRoleId: context.userRoleId, selectedRoleId: context.selectedRoleId })
}

export function fitsRole(item: AppearanceItem, context: ChoiceContext): boolean {
  const role = resolveAssetRoleId(item)
  return role === '0' || role === currentRoleOf(context)
}

/** The change a chosen item asks for. The guest's ids are its local ones; placeholder ids count only for the guest. */
export function planAppearanceChoice(item: AppearanceItem, context: ChoiceContext): AppearanceChoice {
  const type = normalizeAppearanceType(item.asset_type)
  const id = item.asset_id
  const key = stripPngSuffix(item.asset_name)
  if (!hasId(id) || key === '' || type === null) return { kind: 'none' }
  if (context.loggedIn && isPlaceholderAssetId(id)) return { kind: 'none' }
  const { worn } = context
  const look = { character_asset_id: worn.characterId, accessory_asset_id: worn.accessoryId, emote_asset_ids: [...worn.emoteIds] }
  if (type === 'character_skin') {
    if (key === stripPngSuffix(context.selectedRoleId)) return { kind: 'none' }
    const role = resolveAssetRoleId(item)
    const emotes = role !== currentRoleOf(context) ? splitEmotesByRole(worn.emoteIds, context.bag).universal : look.emote_asset_ids
    return { kind: 'change', part: type, look: { ...look, character_asset_id: id, emote_asset_ids: emotes }, key, added: true }
  }
  if (type === 'accessory') {
    const isWorn = (worn.accessoryId > 0 && worn.accessoryId === id) || (worn.accessoryKey !== '' && worn.accessoryKey === key)
    if (isWorn) return { kind: 'change', part: type, look: { ...look, accessory_asset_id: 0 }, key: '', added: false }
    if (!fitsRole(item, context)) return { kind: 'wrong-role' }
    return { kind: 'change', part: type, look: { ...look, accessory_asset_id: id }, key, added: true }
  }
  if (worn.emoteIds.includes(id)) {
    return { kind: 'change', part: type, look: { ...look, emote_asset_ids: worn.emoteIds.filter((e) => e !== id) }, key, added: false }
  }
  if (!fitsRole(item, context)) return { kind: 'wrong-role' }
  if (worn.emoteIds.length >= MAX_EQUIPPED_EMOTES) return { kind: 'none' }
  return { kind: 'change', part: type, look: { ...look, emote_asset_ids: [...worn.emoteIds, id] }, key, added: true }
}

/** A reorder is taken only with the same set of positive ids in another order. */
export function isEmoteReorder(next: readonly unknown[], current: readonly number[]): next is number[] {
  if (!next.every(hasId) || next.length !== current.length) return false
  const same = [...next].sort((a, b) => a - b).join(',') === [...current].sort((a, b) => a - b).join(',')
  return same && next.join(',') !== current.join(',') && new Set(next).size === next.length
}

/** Ids whose quantity rose from one bag to the next (new ones included). */
export function grownAssetIds(before: readonly AppearanceItem[], after: readonly AppearanceItem[]): number[] {
  const had = new Map(before.map((item) => [item.asset_id, Number(item.quantity) || 0]))
  return after.filter((item) => hasId(item.asset_id) && (Number(item.quantity) || 0) > (had.get(item.asset_id) ?? 0)).map((item) => item.asset_id)
}
