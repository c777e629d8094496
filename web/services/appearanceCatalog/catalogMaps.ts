// The host's catalogue root read into the two id maps. Entries without a
// picture or a positive id are dropped; an atlas picture is attached to the
// asset it highlights when that asset has the atlas's type and none yet.

import { toFiniteNumber } from './cache'
import { atlasTypeToAssetType } from './atlasTypes'
import { isObject, trimmedUrl } from './rawValues'
import type { AppearanceAssetMeta, AppearanceAssetType, AppearanceAtlasMeta, AppearanceAtlasType, AppearanceLayer } from './types'

const ASSET_GROUPS: readonly AppearanceAssetType[] = ['character_skin', 'accessory', 'emote']
const ATLAS_GROUPS: readonly AppearanceAtlasType[] = ['character_skin_atlas', 'accessory_atlas', 'emote_atlas']
const SKIN_LAYERS = ['body1', 'head1', 'body2', 'head2', 'body3'] as const

function offsets(raw: Record<string, unknown>): Omit<AppearanceLayer, 'url'> {
  return {
    offset_x: toFiniteNumber(raw.offset_x),
    offset_y: toFiniteNumber(raw.offset_y),
    my_offset_x: toFiniteNumber(raw.my_offset_x),
    my_offset_y: toFiniteNumber(raw.my_offset_y),
  }
}

function normalizeLayer(raw: unknown): AppearanceLayer | undefined {
  if (!isObject(raw)) return undefined
  const url = trimmedUrl(raw.url)
  return url === '' ? undefined : { url, ...offsets(raw) }
}

/** Group entries in ascending id order, ids converted. */
function groupEntries(root: Record<string, unknown>, group: string): Array<[number, unknown]> {
  const value = root[group]
  if (!isObject(value)) return []
  return Object.entries(value)
    .map(([key, entry]): [number, unknown] => [toFiniteNumber(key), entry])
    .sort((a, b) => a[0] - b[0])
}

function normalizeAssetEntry(id: number, raw: unknown, type: AppearanceAssetType): AppearanceAssetMeta | null {
  if (!isObject(raw) || !(id > 0)) return null
  const url = trimmedUrl(raw.url)
  if (url === '') return null
  const entry: AppearanceAssetMeta = { asset_id: id, asset_type: type, game_role_id: toFiniteNumber(raw.game_role_id), url, ...offsets(raw) }
  if (type === 'character_skin') {
    for (const layer of SKIN_LAYERS) {
      const value = normalizeLayer(raw[layer])
      if (value) entry[layer] = value
    }
  }
  const atlas = normalizeLayer(raw.atlas)
  if (atlas) entry.atlas = atlas
  return entry
}

function normalizeAtlasEntry(id: number, raw: unknown, type: AppearanceAtlasType): AppearanceAtlasMeta | null {
  if (!isObject(raw) || !(id > 0)) return null
  const url = trimmedUrl(raw.url)
  const highlight = toFiniteNumber(raw.height_light_id)
  if (url === '' || !(highlight > 0)) return null
  return { asset_id: id, asset_type: type, height_light_id: highlight, game_role_id: toFiniteNumber(raw.game_role_id), url, ...offsets(raw) }
}

export function buildCatalogMaps(root: Record<string, unknown>): {
  assets: Map<number, AppearanceAssetMeta>
  atlases: Map<number, AppearanceAtlasMeta>
} {
  const assets = new Map<number, AppearanceAssetMeta>()
  for (const group of ASSET_GROUPS) {
    for (const [id, raw] of groupEntries(root, group)) {
      const entry = normalizeAssetEntry(id, raw, group)
      if (entry) assets.set(id, entry)
    }
  }
  const atlases = new Map<number, AppearanceAtlasMeta>()
  for (const group of ATLAS_GROUPS) {
    for (const [id, raw] of groupEntries(root, group)) {
      const entry = normalizeAtlasEntry(id, raw, group)
      if (!entry) continue
      atlases.set(id, entry)
      const asset = assets.get(entry.height_light_id)
      if (asset && asset.asset_type === atlasTypeToAssetType(group) && !asset.atlas) {
        const { url, offset_x, offset_y, my_offset_x, my_offset_y } = entry
        asset.atlas = { url, offset_x, offset_y, my_offset_x, my_offset_y }
      }
    }
  }
  return { assets, atlases }
}
