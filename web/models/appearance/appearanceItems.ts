// Pure helpers over appearance items (character skins, accessories, emotes)
// shared by the pet page and the panel: the guest's built-in items, roles and
// series from file names, the atlas merged with the bag, emotes and presets,
// and two small sets in local storage (new-item marks, a skipped question).

import { normalizeAppearanceType } from '../../shell/appearanceTypes'
import { compareBagRarityOrder, normalizeBagList, type BagAsset } from '../../services/apiShaping'

export const MAX_EQUIPPED_EMOTES = 5
export const PRESET_SLOTS_SHOWN = 5
export const MAX_PRESETS = 10
export const DEFAULT_ROLE_ASSET_KEY = 'role_1501_1001'
export const DEFAULT_ACCESSORY_FILE = 'accessory_1000.png'
export const PLACEHOLDER_ASSET_ID_BASE = 1_000_000_000

export const NEW_ASSET_IDS_STORAGE_KEY = 'bag_new_asset_ids'
export const ROLE_SWITCH_CONFIRM_SKIP_KEY = 'role_switch_emote_confirm_skip'

export { normalizeAppearanceType, type AppearanceType } from '../../shell/appearanceTypes'

export interface AppearanceItem extends BagAsset {
  owned?: boolean
}

const GUEST_ITEMS: ReadonlyArray<[string, string]> = [
  ['role_1501_1001.png', 'character_skin'],
  ['role_1502_1001.png', 'character_skin'],
  ['accessory_1000.png', 'accessory'],
  ...['idle', 'happy', 'angry', 'surprised', 'pain', 'effort', 'stunned', 'threaten', 'triumph'].map(
    (name): [string, string] => [`emote_${name}.png`, 'emote'],
  ),
]

function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value)
}

export function stripPngSuffix(text: unknown): string {
  return textOf(text).trim().replace(/\.png$/i, '')
}

export function assetCodeOrName(code: unknown, name: unknown): string {
  const trimmed = textOf(code).trim()
  return trimmed !== '' ? trimmed : stripPngSuffix(name)
}

const ROLE_ASSET = /^role_(\d+)_(\d+)$/i
const ROLE_EMOTE = /^emote_(\d+)_[a-z0-9]+$/i

export function seriesIdFromRoleAsset(name: unknown): string {
  return ROLE_ASSET.exec(stripPngSuffix(name))?.[2] ?? ''
}

export function roleIdFromAssetName(name: unknown): string {
  const key = stripPngSuffix(name)
  return ROLE_ASSET.exec(key)?.[1] ?? ROLE_EMOTE.exec(key)?.[1] ?? ''
}

export function resolveAssetSeriesName(item: { series_name?: unknown; asset_name?: unknown }): string {
  const series = textOf(item.series_name).trim()
  return series !== '' ? series : seriesIdFromRoleAsset(item.asset_name)
}

export function resolveAssetRoleId(item: { role_id?: unknown; asset_name?: unknown }): string {
  const role = textOf(item.role_id).trim()
  if (role !== '' && role !== '0') return role
  const fromName = roleIdFromAssetName(item.asset_name)
  if (fromName !== '') return fromName
  return role !== '' ? role : '0'
}

export function isPlaceholderAssetId(id: unknown): boolean {
  return typeof id === 'number' && Number.isFinite(id) && id >= PLACEHOLDER_ASSET_ID_BASE
}

/** A fresh copy of the guest's items, normalised like a bag. */
export function guestAssetList(): AppearanceItem[] {
  return normalizeBagList(
    GUEST_ITEMS.map(([asset_name, asset_type], i) => ({
      asset_code: '',
      asset_id: PLACEHOLDER_ASSET_ID_BASE + i,
      asset_name,
      asset_type,
      is_collect: 0,
      quantity: 1,
      rarity: 'common',
      region_code: '',
      role_id: resolveAssetRoleId({ role_id: '', asset_name }),
      series_name: seriesIdFromRoleAsset(asset_name),
      star_level: 0,
    })),
  )
}

export interface EmoteItem {
  id: number
  name: string
}

/** The first five guest emotes. */
export function defaultGuestEmoteItems(): EmoteItem[] {
  return guestAssetList()
    .filter((item) => item.asset_type === 'emote')
    .slice(0, MAX_EQUIPPED_EMOTES)
    .map((item) => ({ id: item.asset_id, name: item.asset_name }))
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null
}

function isItemLike(value: unknown): value is Record<string, unknown> {
  return isObject(value) && !Array.isArray(value) && (typeof value.asset_id === 'number' || typeof value.asset_name === 'string')
}

function normalizeAtlasItem(raw: Record<string, unknown>): AppearanceItem {
  const name = textOf(raw.asset_name ?? raw.name)
  const code = typeof raw.asset_code === 'string' ? raw.asset_code : typeof raw.code === 'string' ? raw.code : ''
  const id = Number(raw.asset_id ?? raw.id)
  const star = Number(raw.star_level)
  const item = {
    ...raw,
    asset_name: name,
    asset_code: assetCodeOrName(code, name),
    asset_type: raw.asset_type === undefined || raw.asset_type === null ? 'character_skin_atlas' : textOf(raw.asset_type),
    asset_id: Number.isFinite(id) && id > 0 ? id : 0,
    rarity: textOf(raw.rarity).trim().toLowerCase(),
    region_code: textOf(raw.region_code),
    star_level: Number.isFinite(star) ? star : 0,
  } as AppearanceItem
  item.role_id = resolveAssetRoleId({ role_id: raw.role_id, asset_name: name })
  item.series_name = resolveAssetSeriesName({ series_name: raw.series_name ?? raw.series_id, asset_name: name })
  return item
}

export function normalizeAppearanceList(raw: unknown): AppearanceItem[] {
  if (!Array.isArray(raw)) return []
  const out: AppearanceItem[] = []
  for (const element of raw) {
    if (isObject(element) && 'appearances' in element) {
      const inner = element.appearances
      const values = Array.isArray(inner) ? inner : isObject(inner) ? Object.values(inner) : []
      for (const value of values) if (isItemLike(value)) out.push(normalizeAtlasItem(value))
    } else if (isItemLike(element)) {
      out.push(normalizeAtlasItem(element))
    }
  }
  return out
}

export function mergeAtlasWithBag(rawAtlas: unknown, bag: readonly AppearanceItem[]): AppearanceItem[] {
  const byKey = new Map<string, AppearanceItem>()
  const byId = new Map<number, AppearanceItem>()
  for (const entry of bag) {
    const key = stripPngSuffix(entry.asset_name).toLowerCase()
    if (key !== '' && !byKey.has(key)) byKey.set(key, entry)
    if (entry.asset_id > 0 && !isPlaceholderAssetId(entry.asset_id) && !byId.has(entry.asset_id)) byId.set(entry.asset_id, entry)
  }
  return normalizeAppearanceList(rawAtlas).map((item) => {
    const key = stripPngSuffix(item.asset_name).toLowerCase()
    const owned = (key !== '' ? byKey.get(key) : undefined) ?? (item.asset_id > 0 ? byId.get(item.asset_id) : undefined)
    if (!owned) return { ...item, is_collect: 0, quantity: 0, owned: false }
    const merged: AppearanceItem = {
      ...owned,
      asset_type: normalizeAppearanceType(item.asset_type) ?? owned.asset_type,
      asset_name: item.asset_name || owned.asset_name,
      asset_code: item.asset_code || owned.asset_code,
      rarity: item.rarity || owned.rarity,
      owned: true,
    }
    merged.role_id = resolveAssetRoleId(merged)
    merged.series_name = textOf(item.series_name).trim() || seriesIdFromRoleAsset(owned.asset_name) || owned.series_name
    return merged
  })
}

export function sortAtlasEntries(list: readonly AppearanceItem[]): AppearanceItem[] {
  return [...list].sort((a, b) => {
    if (Boolean(a.owned) !== Boolean(b.owned)) return a.owned ? -1 : 1
    const collect = (Number(b.is_collect) || 0) - (Number(a.is_collect) || 0)
    if (collect !== 0) return collect
    return compareBagRarityOrder(a.rarity, b.rarity)
  })
}

export function canEquipEmote(id: number, equippedIds: readonly number[]): boolean {
  return equippedIds.includes(id) || equippedIds.length < MAX_EQUIPPED_EMOTES
}

export function emoteRoleIdFor(options: { isLoggedIn: boolean; userRoleId?: unknown; selectedRoleId?: unknown }): string {
  const role = options.isLoggedIn
    ? textOf(options.userRoleId).trim()
    : (/^role_(\d+)_/.exec(textOf(options.selectedRoleId))?.[1] ?? '')
  return role === '' ? '0' : role
}

const isPositiveId = (id: unknown): id is number => typeof id === 'number' && Number.isFinite(id) && id > 0

export function splitEmotesByRole(emoteIds: readonly unknown[], bag: readonly AppearanceItem[]): { universal: number[]; exclusive: number[] } {
  const universal: number[] = []
  const exclusive: number[] = []
  for (const id of emoteIds) {
    if (!isPositiveId(id)) continue
    const entry = bag.find((item) => item.asset_id === id)
    if (entry && normalizeAppearanceType(entry.asset_type) === 'emote' && resolveAssetRoleId(entry) === '0') universal.push(id)
    else exclusive.push(id)
  }
  return { universal, exclusive }
}

interface PresetLike {
  character_asset_id?: unknown
  accessory_asset_id?: unknown
  emotes?: ReadonlyArray<{ asset_id?: unknown }> | null
  emote_asset_ids?: readonly unknown[]
}

const accessoryOf = (id: unknown) => (isPositiveId(id) ? id : 0)
const sortedIds = (ids: readonly unknown[]) => ids.filter(isPositiveId).sort((a, b) => a - b)

export function matchesSavedPreset(options: {
  characterAssetId: unknown
  accessoryAssetId: unknown
  emoteAssetIds: readonly unknown[]
  presets: readonly PresetLike[]
}): boolean {
  if (!isPositiveId(options.characterAssetId)) return false
  const wanted = sortedIds(options.emoteAssetIds).join(',')
  return options.presets.some((preset) => {
    const emotes = preset.emote_asset_ids ?? (preset.emotes ?? []).map((e) => e.asset_id)
    return (
      preset.character_asset_id === options.characterAssetId &&
      accessoryOf(preset.accessory_asset_id) === accessoryOf(options.accessoryAssetId) &&
      sortedIds(emotes).join(',') === wanted
    )
  })
}

type Store = Pick<Storage, 'getItem' | 'setItem'>

function pageStorage(): Store | null {
  try {
    return globalThis.localStorage ?? null
  } catch {
    return null
  }
}

export function needsRoleSwitchConfirm(
  options: { roleChanged: boolean; hasExclusiveEmotes: boolean; appearanceSaved: boolean },
  storage: Store | null = pageStorage(),
): boolean {
  if (!options.roleChanged || !options.hasExclusiveEmotes || options.appearanceSaved) return false
  try {
    return storage?.getItem(ROLE_SWITCH_CONFIRM_SKIP_KEY) !== '1'
  } catch {
    return true
  }
}

export function rememberRoleSwitchConfirmSkip(skip: boolean, storage: Store | null = pageStorage()): void {
  if (!skip) return
  try {
    storage?.setItem(ROLE_SWITCH_CONFIRM_SKIP_KEY, '1')
  } catch {
    // Asked again next time.
  }
}

export function readNewAssetIds(storage: Store | null = pageStorage()): Set<number> {
  try {
    const parsed = JSON.parse(storage?.getItem(NEW_ASSET_IDS_STORAGE_KEY) ?? '[]') as unknown
    return new Set(Array.isArray(parsed) ? parsed.filter(isPositiveId) : [])
  } catch {
    return new Set()
  }
}

function writeNewAssetIds(ids: Set<number>, storage: Store | null): void {
  try {
    storage?.setItem(NEW_ASSET_IDS_STORAGE_KEY, JSON.stringify([...ids]))
  } catch {
    // The marks are a convenience; a full storage drops them.
  }
}

export function markAssetsNew(ids: readonly unknown[], storage: Store | null = pageStorage()): void {
  const set = readNewAssetIds(storage)
  const size = set.size
  for (const id of ids) if (isPositiveId(id)) set.add(id)
  if (set.size !== size) writeNewAssetIds(set, storage)
}

export function markAssetNew(id: unknown, storage: Store | null = pageStorage()): void {
  markAssetsNew([id], storage)
}

export function clearNewAssets(storage: Store | null = pageStorage()): void {
  if (readNewAssetIds(storage).size > 0) writeNewAssetIds(new Set(), storage)
}

export function isNewAsset(id: number, set: ReadonlySet<number>): boolean {
  return set.has(id)
}
