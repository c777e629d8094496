// What the bag and atlas tabs show: type tabs, filters, the atlas merged
// with the bag and sorted, groups with owned counts, and which tiles are
// selected or clickable.

import { BAG_FLAT_GROUP_KEY, groupBagListByRarity, normalizeBagRarity, type BagGroup } from '../../../services/apiShaping'
import {
  canEquipEmote,
  mergeAtlasWithBag,
  normalizeAppearanceType,
  resolveAssetRoleId,
  resolveAssetSeriesName,
  sortAtlasEntries,
  stripPngSuffix,
  type AppearanceItem,
  type AppearanceType,
} from '../../../models/appearance/appearanceItems'

export interface TypeTab {
  index: number
  labelKey: string
}

export const BAG_TYPE_TABS: readonly TypeTab[] = ['tab_recent', 'tab_character', 'tab_accessory', 'tab_emote'].map((labelKey, index) => ({ index, labelKey }))
export const ATLAS_TYPE_TABS: readonly TypeTab[] = ['tab_all', 'tab_character', 'tab_accessory', 'tab_emote'].map((labelKey, index) => ({ index, labelKey }))
export const TYPE_TAB_ASSET_TYPE: readonly (AppearanceType | null)[] = [null, 'character_skin', 'accessory', 'emote']

export const SERIES_FILTER_IDS = ['1001', '1002', '1003', '1004', '1005', '1006', '1007'] as const
export const ROLE_FILTER_IDS = [
  1501, 1502, 1402, 1202, 1103, 1102, 1602, 1403, 1204, 1303, 1601, 1504, 1503, 1405, 1104, 1301, 1203, 1404, 1304, 1305, 1505, 1603, 1302,
  1205, 1105, 1107, 1506, 1607, 1507, 1409, 1606, 1206, 1608, 1306, 1208, 1508, 1410, 1411, 1509, 1210, 1412, 1108, 1109, 1209, 1510, 1211,
  1610, 1413, 1311, 1110, 1212, 1407, 1207, 1106, 1307,
].map(String)
export const RARITY_FILTER_VALUES = ['common', 'uncommon', 'rare', 'epic'] as const

export interface AssetFilters {
  series: string | null
  role: string | null
  rarity: string | null
  /** With a role: universal items pass too. */
  includeUniversal?: boolean
}

export const NO_FILTERS: AssetFilters = { series: null, role: null, rarity: null, includeUniversal: false }

/** An option label: the trimmed translation when the table has a non-empty one, else the value. */
export function optionLabel(value: string, key: string, lookup: (key: string) => string | null): string {
  const text = lookup(key)?.trim() ?? ''
  return text !== '' ? text : value
}

export function ofTypeTab<T extends { asset_type?: unknown }>(items: readonly T[], tabIndex: number): T[] {
  const type = TYPE_TAB_ASSET_TYPE[tabIndex] ?? null
  return type === null ? [...items] : items.filter((item) => normalizeAppearanceType(item.asset_type) === type)
}

export function applyFilters<T extends AppearanceItem>(items: readonly T[], filters: AssetFilters): T[] {
  return items.filter((item) => {
    if (filters.series !== null && resolveAssetSeriesName(item) !== filters.series) return false
    if (filters.role !== null) {
      const role = resolveAssetRoleId(item)
      if (role !== filters.role && !(filters.includeUniversal && role === '0')) return false
    }
    return filters.rarity === null || normalizeBagRarity(item.rarity) === filters.rarity
  })
}

/** The atlas tab's groups: merged, sorted, of the type tab, filtered; grouped by rarity on tab 0, else one flat group. */
export function buildAtlasGroups(atlas: unknown, bag: readonly AppearanceItem[], tabIndex: number, filters: AssetFilters): BagGroup<AppearanceItem>[] {
  const entries = applyFilters(ofTypeTab(sortAtlasEntries(mergeAtlasWithBag(atlas, bag)), tabIndex), filters)
  return tabIndex === 0 ? groupBagListByRarity(entries) : [{ rarity: BAG_FLAT_GROUP_KEY, appearances: entries }]
}

/** "（owned/total）" behind a group's label. */
export function ownedCountLabel<T>(items: readonly T[], isUnowned: ((item: T) => boolean) | undefined): string {
  const owned = isUnowned ? items.filter((item) => !isUnowned(item)).length : items.length
  return `（${owned}/${items.length}）`
}

export interface WornLook {
  /** Worn ids from the user record; 0 when none (or logged out). */
  characterId: number
  accessoryId: number
  selectedRoleId: string
  selectedPartId: string | null
  selectedEmoteAssetIds: readonly number[]
}

/** Whether a tile shows as worn. */
export function isItemSelected(item: AppearanceItem, look: WornLook): boolean {
  const type = normalizeAppearanceType(item.asset_type)
  const name = stripPngSuffix(item.asset_name)
  if (type === 'character_skin') {
    return (look.characterId > 0 && item.asset_id === look.characterId) || (look.selectedRoleId.trim() !== '' && name === stripPngSuffix(look.selectedRoleId))
  }
  if (type === 'accessory') {
    if (look.accessoryId > 0 && item.asset_id === look.accessoryId) return true
    const part = stripPngSuffix(look.selectedPartId)
    return part !== '' && name !== '' && name === part
  }
  if (type === 'emote') return look.selectedEmoteAssetIds.includes(item.asset_id)
  return false
}

/** Whether a tile takes a click: skins and accessories always, emotes while a slot is free or when worn; unowned never. */
export function isItemClickable(item: AppearanceItem, selectedEmoteAssetIds: readonly number[]): boolean {
  if (item.owned === false) return false
  const type = normalizeAppearanceType(item.asset_type)
  if (type === 'character_skin' || type === 'accessory') return true
  return type === 'emote' && item.asset_id > 0 && canEquipEmote(item.asset_id, selectedEmoteAssetIds)
}

/** The tile refuses a click of an owned emote that is neither worn nor addable (the limit toast). */
export function refusesEmoteClick(item: AppearanceItem, active: boolean, clickable: boolean): boolean {
  return item.owned !== false && normalizeAppearanceType(item.asset_type) === 'emote' && !active && !clickable
}

/** The bag item an atlas entry stands for, sent when it is chosen. */
export function toBagSelection(item: AppearanceItem): AppearanceItem {
  return {
    asset_code: item.asset_code,
    asset_id: item.asset_id,
    asset_name: item.asset_name,
    asset_type: normalizeAppearanceType(item.asset_type) ?? item.asset_type,
    is_collect: item.is_collect,
    quantity: item.quantity,
    rarity: item.rarity,
    region_code: item.region_code,
    role_id: item.role_id,
    series_name: item.series_name,
    star_level: item.star_level,
  }
}

/** The quantity badge: none up to 1 or for unowned entries, the number up to 99, else the capped text. */
export function quantityBadge(item: { quantity?: unknown }, unowned: boolean, capText: string): string {
  const quantity = Number(item.quantity)
  if (unowned || !Number.isFinite(quantity) || quantity <= 1) return ''
  return quantity > 99 ? capText : String(quantity)
}

/** Bag entries fit to draw: a positive whole asset_id (first entry of each), text names, numeric quantity and flag. */
export function readBagEntries(list: readonly unknown[]): AppearanceItem[] {
  const seen = new Set<number>()
  const out: AppearanceItem[] = []
  for (const raw of list) {
    if (typeof raw !== 'object' || raw === null) continue
    const entry = raw as Record<string, unknown>
    const id = entry.asset_id
    if (typeof id !== 'number' || !Number.isInteger(id) || id <= 0 || seen.has(id)) continue
    seen.add(id)
    const quantity = Number(entry.quantity)
    out.push({
      ...(entry as AppearanceItem),
      asset_name: typeof entry.asset_name === 'string' ? entry.asset_name : '',
      asset_type: typeof entry.asset_type === 'string' ? entry.asset_type : '',
      rarity: normalizeBagRarity(entry.rarity),
      quantity: Number.isFinite(quantity) ? quantity : 0,
      is_collect: entry.is_collect === 1 ? 1 : 0,
    })
  }
  return out
}
