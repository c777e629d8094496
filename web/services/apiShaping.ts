// Turns the bag, atlas and preset replies into the shapes the pages work
// with: normalised rarities and role ids, a rarity order, favourites first,
// rarity groups. Every function accepts any payload and drops what it cannot
// read, except the bag list, which must be a list.

export const BAG_RARITY_SORT_ORDER = ['epic', 'rare', 'uncommon', 'common'] as const
export const BAG_UNIVERSAL_ROLE_ID = '0'
export const BAG_FLAT_GROUP_KEY = '__flat__'
const DEFAULT_ATLAS_ASSET_TYPE = 'character_skin_atlas'

/** One owned asset. */
export interface BagAsset {
  asset_id: number
  asset_code: string
  asset_name: string
  asset_type: string
  quantity: number
  is_collect: number
  rarity: string
  role_id: string
  region_code: string
  series_name: string
  star_level: number
  [field: string]: unknown
}

/** One entry of the collection catalogue. */
export interface AtlasEntry {
  asset_code: string
  asset_id: number
  asset_name: string
  asset_type: string
  rarity: string
  region_code: string
  role_id: string
  series_name: string
  star_level: number
}

export interface PresetEmote {
  asset_id: number
  asset_name?: string
  x?: number
  y?: number
}

/** One saved outfit. */
export interface AppearancePreset {
  preset_id: number
  character_asset_id: number
  accessory_asset_id?: number
  character_asset_name?: string
  accessory_asset_name?: string
  character_offset_x?: number
  character_offset_y?: number
  character_my_offset_x?: number
  character_my_offset_y?: number
  accessory_offset_x?: number
  accessory_offset_y?: number
  accessory_my_offset_x?: number
  accessory_my_offset_y?: number
  emotes?: PresetEmote[] | null
}

export interface BagGroup<T> {
  rarity: string
  appearances: T[]
}

type Item = Record<string, unknown>

function isItem(value: unknown): value is Item {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

// A reply's object may hold a key "toString" that is no function: such a value has no text and no number.
function textOf(value: unknown): string {
  if (value === null || value === undefined) return ''
  try {
    return String(value)
  } catch {
    return ''
  }
}

function numberOf(value: unknown): number {
  try {
    return Number(value)
  } catch {
    return NaN
  }
}

export function normalizeBagRarity(value: unknown): string {
  return textOf(value).trim().toLowerCase()
}

export function normalizeBagRoleId(value: unknown): string {
  const text = textOf(value).trim()
  return text === '' ? BAG_UNIVERSAL_ROLE_ID : text
}

export function isUniversalBagAsset(roleId: unknown): boolean {
  return normalizeBagRoleId(roleId) === BAG_UNIVERSAL_ROLE_ID
}

/** A copy of each asset with rarity and role id normalised; the payload must be a list. */
export function normalizeBagList(list: unknown): BagAsset[] {
  if (!Array.isArray(list)) throw new TypeError('bag list: the payload is not a list')
  return list.map((item: Item) => ({
    ...item,
    rarity: normalizeBagRarity(item?.rarity),
    role_id: normalizeBagRoleId(item?.role_id),
  })) as BagAsset[]
}

function rarityRank(rarity: string): number {
  const index = (BAG_RARITY_SORT_ORDER as readonly string[]).indexOf(rarity)
  return index === -1 ? BAG_RARITY_SORT_ORDER.length : index
}

export function compareBagRarityOrder(a: unknown, b: unknown): number {
  const left = normalizeBagRarity(a)
  const right = normalizeBagRarity(b)
  const byRank = rarityRank(left) - rarityRank(right)
  return byRank !== 0 ? byRank : left.localeCompare(right)
}

function collectFlag(item: { is_collect?: unknown }): number {
  const value = numberOf(item.is_collect)
  return Number.isFinite(value) ? value : 0
}

export function compareBagRarityCollect(a: { is_collect?: unknown; rarity?: unknown }, b: { is_collect?: unknown; rarity?: unknown }): number {
  const byCollect = collectFlag(b) - collectFlag(a)
  return byCollect !== 0 ? byCollect : compareBagRarityOrder(a.rarity, b.rarity)
}

/** A sorted copy: favourites first, then by rarity; equal items keep their order. */
export function sortBagAppearancesByRarityAndCollect<T extends { is_collect?: unknown; rarity?: unknown }>(list: readonly T[]): T[] {
  return [...list].sort(compareBagRarityCollect)
}

export const sortBagAppearancesByCollect = sortBagAppearancesByRarityAndCollect

/** Groups by normalised rarity, best rarity first; items keep their input order within a group. */
export function groupBagListByRarity<T extends { rarity?: unknown }>(list: readonly T[]): BagGroup<T>[] {
  const groups = new Map<string, T[]>()
  for (const item of list) {
    const rarity = normalizeBagRarity(item.rarity)
    const group = groups.get(rarity)
    if (group) group.push(item)
    else groups.set(rarity, [item])
  }
  return [...groups]
    .map(([rarity, appearances]) => ({ rarity, appearances }))
    .sort((a, b) => compareBagRarityOrder(a.rarity, b.rarity))
}

export function toFlatBagGroup<T extends { is_collect?: unknown; rarity?: unknown }>(list: readonly T[]): BagGroup<T>[] {
  return [{ rarity: BAG_FLAT_GROUP_KEY, appearances: sortBagAppearancesByRarityAndCollect(list) }]
}

export function toRecentBagGroup<T>(list: readonly T[]): BagGroup<T>[] {
  return [{ rarity: BAG_FLAT_GROUP_KEY, appearances: [...list] }]
}

// ---- atlas ----

function readNumber(value: unknown): number {
  if (value === null || value === '') return 0
  if (typeof value === 'number') return value
  if (typeof value === 'string') return Number(value.trim())
  return NaN
}

function toAtlasAssetId(value: unknown): number {
  const id = readNumber(value)
  return Number.isFinite(id) && id > 0 ? id : 0
}

function nonEmptyTrimmed(value: unknown): string | null {
  if (typeof value !== 'string') return null
  const text = value.trim()
  return text === '' ? null : text
}

function baseAssetName(name: string): string {
  return name.trim().replace(/\.png$/i, '')
}

export function resolveAtlasRoleId(item: Item, assetName: string): string {
  const own = textOf(item.role_id).trim()
  if (own !== '' && own !== '0') return own
  const base = baseAssetName(assetName)
  const role = /^role_([^_]+)_\d+$/i.exec(base) ?? /^emote_([^_]+)_[a-z0-9]+$/i.exec(base)
  return role ? role[1]! : '0'
}

export function resolveAtlasSeriesName(item: Item, assetName: string): string {
  for (const field of [item.series_name, item.series_id]) {
    const own = textOf(field).trim()
    if (own !== '') return own
  }
  const series = /^role_\d+_(.+)$/i.exec(baseAssetName(assetName))
  return series ? series[1]! : ''
}

export function resolveAtlasCatalogFields(item: Item, groupRarity: string): AtlasEntry | null {
  const assetName = textOf(item.asset_name ?? item.name)
  const assetCode = nonEmptyTrimmed(item.asset_code) ?? nonEmptyTrimmed(item.code) ?? ''
  const assetId = toAtlasAssetId(item.asset_id ?? item.id)
  if (assetCode === '' && assetName === '' && assetId === 0) return null
  const ownRarity = normalizeBagRarity(item.rarity)
  return {
    asset_code: assetCode,
    asset_id: assetId,
    asset_name: assetName,
    asset_type: item.asset_type === undefined || item.asset_type === null ? DEFAULT_ATLAS_ASSET_TYPE : textOf(item.asset_type),
    rarity: ownRarity !== '' ? ownRarity : normalizeBagRarity(groupRarity),
    region_code: textOf(item.region_code),
    role_id: resolveAtlasRoleId(item, assetName),
    series_name: resolveAtlasSeriesName(item, assetName),
    star_level: finiteNumber(item.star_level) ?? 0,
  }
}

function itemsOf(value: unknown): unknown[] {
  if (Array.isArray(value)) return value
  if (isItem(value)) return Object.values(value)
  return []
}

function pushEntries(target: AtlasEntry[], items: unknown[], groupRarity: string): void {
  for (const item of items) {
    if (!isItem(item)) continue
    const entry = resolveAtlasCatalogFields(item, groupRarity)
    if (entry) target.push(entry)
  }
}

/** The atlas payload (a list of groups or items, or an object of rarity groups) as entries. */
export function normalizeAtlasList(payload: unknown): AtlasEntry[] {
  const entries: AtlasEntry[] = []
  if (Array.isArray(payload)) {
    for (const element of payload) {
      if (!isItem(element)) continue
      if ('appearances' in element) {
        const rarity = typeof element.rarity === 'string' ? normalizeBagRarity(element.rarity) : ''
        pushEntries(entries, itemsOf(element.appearances), rarity)
      } else {
        pushEntries(entries, [element], '')
      }
    }
    return entries
  }
  if (isItem(payload)) {
    for (const [rarity, items] of Object.entries(payload)) pushEntries(entries, itemsOf(items), normalizeBagRarity(rarity))
  }
  return entries
}

// ---- presets ----

function finiteNumber(value: unknown): number | undefined {
  const number = readNumber(value)
  return Number.isFinite(number) ? number : undefined
}

function positiveNumber(value: unknown): number | undefined {
  const number = finiteNumber(value)
  return number !== undefined && number > 0 ? number : undefined
}

const PRESET_OFFSET_FIELDS = [
  'character_offset_x',
  'character_offset_y',
  'character_my_offset_x',
  'character_my_offset_y',
  'accessory_offset_x',
  'accessory_offset_y',
  'accessory_my_offset_x',
  'accessory_my_offset_y',
] as const

export function normalizePresetEmotes(value: unknown): PresetEmote[] | null | undefined {
  if (value === null) return null
  if (!Array.isArray(value)) return undefined
  const emotes: PresetEmote[] = []
  for (const item of value) {
    if (!isItem(item)) continue
    const id = positiveNumber(item.asset_id)
    if (id === undefined) continue
    const emote: PresetEmote = { asset_id: id }
    if (typeof item.asset_name === 'string') emote.asset_name = item.asset_name
    const x = finiteNumber(item.x)
    const y = finiteNumber(item.y)
    if (item.x !== undefined && x !== undefined) emote.x = x
    if (item.y !== undefined && y !== undefined) emote.y = y
    emotes.push(emote)
  }
  return emotes
}

export function normalizePresetList(payload: unknown): AppearancePreset[] {
  if (!Array.isArray(payload)) return []
  const presets: AppearancePreset[] = []
  payload.forEach((element: unknown, index) => {
    if (!isItem(element)) return
    const characterId = positiveNumber(element.character_asset_id)
    if (characterId === undefined) return
    const rawId = element.preset_id ?? element.id
    const preset: AppearancePreset = {
      preset_id: typeof rawId === 'number' && Number.isFinite(rawId) ? rawId : index,
      character_asset_id: characterId,
    }
    const accessoryId = positiveNumber(element.accessory_asset_id)
    if (accessoryId !== undefined) preset.accessory_asset_id = accessoryId
    if (typeof element.character_asset_name === 'string') preset.character_asset_name = element.character_asset_name
    if (typeof element.accessory_asset_name === 'string') preset.accessory_asset_name = element.accessory_asset_name
    for (const field of PRESET_OFFSET_FIELDS) {
      if (element[field] === undefined) continue
      const value = finiteNumber(element[field])
      if (value !== undefined) preset[field] = value
    }
    const emotes = normalizePresetEmotes(element.emotes)
    if (emotes !== undefined) preset.emotes = emotes
    presets.push(preset)
  })
  return presets
}
