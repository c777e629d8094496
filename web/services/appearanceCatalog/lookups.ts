// Reading the current catalogue: by id, by the atlas id that stands for an
// asset, by the file key of a picture. Ids must be positive numbers; a
// numeric string finds nothing.

import { fileKeyFromAssetUrl, fileNameOfUrl, stripPng } from './fileKeys'
import { catalog } from './state'
import type { AppearanceAssetMeta, AppearanceAssetType, AppearanceAtlasMeta, AppearanceAtlasType } from './types'

const isPositive = (id: unknown): id is number => typeof id === 'number' && Number.isFinite(id) && id > 0

export function getAppearanceAssetById(id: unknown): AppearanceAssetMeta | null {
  return isPositive(id) ? (catalog.assets.value.get(id) ?? null) : null
}

export function getAppearanceAtlasById(id: unknown): AppearanceAtlasMeta | null {
  return isPositive(id) ? (catalog.atlases.value.get(id) ?? null) : null
}

export function resolvePetAssetIdFromAppearanceId(id: unknown): number {
  if (!isPositive(id)) return 0
  const atlas = catalog.atlases.value.get(id)
  return atlas && atlas.height_light_id > 0 ? atlas.height_light_id : id
}

export function findAppearanceAtlasByHeightLightId(id: unknown, type?: AppearanceAtlasType): AppearanceAtlasMeta | null {
  if (!isPositive(id)) return null
  for (const entry of catalog.atlases.value.values()) {
    if (entry.height_light_id === id && (type === undefined || entry.asset_type === type)) return entry
  }
  return null
}

export function findAppearanceAssetByFileKey(key: unknown, type?: AppearanceAssetType): AppearanceAssetMeta | null {
  const wanted = typeof key === 'string' ? stripPng(key) : ''
  if (wanted === '') return null
  for (const entry of catalog.assets.value.values()) {
    if ((type === undefined || entry.asset_type === type) && fileKeyFromAssetUrl(entry.url) === wanted) return entry
  }
  return null
}

export interface AppearanceHints {
  assetId?: unknown
  fileKey?: unknown
  assetType?: AppearanceAssetType
}

export function resolveAppearanceMeta(hints: AppearanceHints): AppearanceAssetMeta | null {
  const fits = (entry: AppearanceAssetMeta | undefined) => entry && (hints.assetType === undefined || entry.asset_type === hints.assetType)
  if (isPositive(hints.assetId)) {
    const direct = catalog.assets.value.get(hints.assetId)
    if (fits(direct)) return direct!
    const pet = resolvePetAssetIdFromAppearanceId(hints.assetId)
    if (pet !== hints.assetId) {
      const mapped = catalog.assets.value.get(pet)
      if (fits(mapped)) return mapped!
    }
  }
  if (typeof hints.fileKey === 'string' && hints.fileKey.trim() !== '') return findAppearanceAssetByFileKey(hints.fileKey, hints.assetType)
  return null
}

export function resolveAppearanceAssetFileName(id: unknown): string {
  const entry = getAppearanceAssetById(id) ?? getAppearanceAssetById(resolvePetAssetIdFromAppearanceId(id))
  return entry ? fileNameOfUrl(entry.url) : ''
}

export function resolveAppearanceAssetFileKey(id: unknown): string {
  return stripPng(resolveAppearanceAssetFileName(id))
}
