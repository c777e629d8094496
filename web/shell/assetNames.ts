// Display names of appearance assets from the remote dictionary: four maps
// (character, series, accessory, emote), replaced together by each loaded
// dictionary, and the lookup that falls back from an asset's own entry to
// the names of its role, series or code.

import { shallowReactive } from 'vue'
import { normalizeAppearanceType } from './appearanceTypes'
import { sanitizeDictionaryText } from './dictionaryText'

export const DISPLAY_NAME_JOIN = '・'

export type AssetNameGroup = 'character' | 'series' | 'accessory' | 'emote'
export const ASSET_NAME_GROUPS: readonly AssetNameGroup[] = ['character', 'series', 'accessory', 'emote']

export type AssetNameDictionaries = Record<AssetNameGroup, ReadonlyMap<string, string>>

/** Empty at start; each field is replaced (never mutated), so readers re-render on a new load. */
export const assetNameDictionaries: AssetNameDictionaries = shallowReactive({
  character: new Map(),
  series: new Map(),
  accessory: new Map(),
  emote: new Map(),
})

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** One group of a language dictionary as key → name; non-texts and empty names are dropped. */
export function readAssetNameGroup(group: unknown): Map<string, string> {
  const names = new Map<string, string>()
  if (!isPlainObject(group)) return names
  for (const [key, value] of Object.entries(group)) {
    if (typeof value !== 'string') continue
    const name = sanitizeDictionaryText(value.trim())
    if (name) names.set(key, name)
  }
  return names
}

/** Replaces all four maps from a language dictionary; a missing group empties its map. */
export function replaceAssetNameDictionaries(dictionary: Record<string, unknown>, target: AssetNameDictionaries = assetNameDictionaries): void {
  for (const group of ASSET_NAME_GROUPS) target[group] = readAssetNameGroup(dictionary[group])
}

const PNG = /\.png$/i

function withoutPng(name: string): string {
  return name.replace(PNG, '')
}

function lookupByAssetName(map: ReadonlyMap<string, string>, name: string): string {
  const direct = map.get(name)
  if (direct) return direct
  const other = PNG.test(name) ? withoutPng(name) : `${name}.png`
  return map.get(other) ?? ''
}

function joinNames(...parts: string[]): string {
  return parts.filter((part) => part !== '').join(DISPLAY_NAME_JOIN)
}

const ROLE_SKIN = /^role_(\d+)_(\d+)$/i
const ACCESSORY = /^accessory_(\d+)$/
const EMOTE = /^emote_(\d+)_([A-Za-z0-9]+)$/

/** The display name of an appearance asset; "" when unknown. */
export function resolveAssetDisplayName(
  type: unknown,
  assetName: unknown,
  maps: AssetNameDictionaries = assetNameDictionaries,
): string {
  if (typeof assetName !== 'string') return ''
  const name = assetName.trim()
  if (!name) return ''
  // Names are looked up whatever the letter case of the type.
  const kind = normalizeAppearanceType(typeof type === 'string' ? type.toLowerCase() : type)
  if (kind === null) return ''
  const base = withoutPng(name)
  switch (kind) {
    case 'character_skin': {
      const own = lookupByAssetName(maps.character, name)
      if (own) return own
      const match = ROLE_SKIN.exec(base)
      return match ? joinNames(maps.character.get(match[1]!) ?? '', maps.series.get(match[2]!) ?? '') : ''
    }
    case 'accessory': {
      const own = lookupByAssetName(maps.accessory, name)
      if (own) return own
      const match = ACCESSORY.exec(base)
      return match ? (maps.accessory.get(match[1]!) ?? '') : ''
    }
    case 'emote': {
      const own = lookupByAssetName(maps.emote, name)
      if (own) return own
      const match = EMOTE.exec(base)
      return match ? joinNames(maps.character.get(match[1]!) ?? '', maps.emote.get(match[2]!) ?? '') : ''
    }
  }
}
