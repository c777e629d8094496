// An atlas group and the asset group it belongs to; anything else counts as
// the emote group.

import type { AppearanceAssetType, AppearanceAtlasType } from './types'

export function atlasTypeToAssetType(type: unknown): AppearanceAssetType {
  if (type === 'character_skin_atlas') return 'character_skin'
  if (type === 'accessory_atlas') return 'accessory'
  return 'emote'
}

export function assetTypeToAtlasType(type: unknown): AppearanceAtlasType {
  if (type === 'character_skin') return 'character_skin_atlas'
  if (type === 'accessory') return 'accessory_atlas'
  return 'emote_atlas'
}
