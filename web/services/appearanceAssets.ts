// Picture addresses and offsets of appearances: from catalog entries, bag
// items, chest rewards and the user's appearance record, and the built-in
// pictures behind the pseudo host, so that the pet can be drawn before any
// asset host is known. Every address of one page life carries the same
// cache-busting value.

import {
  findAppearanceAtlasByHeightLightId,
  getAppearanceAssetById,
  getAppearanceAtlasById,
  getLoadedAppearanceAssetsHost,
  resolveAppearanceAssetFileName,
  resolveAppearanceMeta,
  assetTypeToAtlasType,
  atlasTypeToAssetType,
  type AppearanceAssetMeta,
  type AppearanceAssetType,
  type AppearanceLayer,
} from './appearanceCatalog'
import { normalizeAppearanceType } from '../shell/appearanceTypes'

export const LOCAL_ROLE_ASSETS_HOST = '__local_role_assets__'
export const ASSET_URL_CACHE_BUST = String(Date.now())

export const APPEARANCE_ASSET_TYPE_FOLDER: Readonly<Record<string, string>> = {
  character_skin: 'character_atlas',
  character_skin_atlas: 'character_atlas',
  accessory: 'accessory_atlas',
  accessory_atlas: 'accessory_atlas',
  emote: 'emote_atlas',
  emote_atlas: 'emote_atlas',
}

const PICTURES = import.meta.glob('../assets/role/**/*.png', { eager: true, query: '?url', import: 'default' }) as Record<string, string>

/** The 34 keys of the built-in pictures; the emote atlas shows the emote pictures themselves. */
export const BUILTIN_ROLE_PICTURES: ReadonlyMap<string, string> = (() => {
  const table = new Map<string, string>()
  for (const [path, url] of Object.entries(PICTURES)) table.set(path.replace(/^\.\.\/assets\/role\//, ''), url)
  for (const [key, url] of [...table]) if (key.startsWith('emote/')) table.set(`emote_atlas/${key.slice('emote/'.length)}`, url)
  return table
})()

function textOf(value: unknown): string {
  return typeof value === 'string' ? value : value === null || value === undefined ? '' : String(value)
}

function trimHost(host: unknown): string {
  return textOf(host).trim().replace(/\/+$/, '')
}

export function isLocalRoleAssetsHost(host: unknown): boolean {
  const trimmed = trimHost(host)
  return trimmed === '' || trimmed === LOCAL_ROLE_ASSETS_HOST
}

export function isAbsoluteUrl(address: string): boolean {
  return /^https?:\/\//i.test(address)
}

export function withAssetUrlCacheBust(address: string): string {
  if (address === '') return ''
  return `${address}${address.includes('?') ? '&' : '?'}t=${ASSET_URL_CACHE_BUST}`
}

export function resolveLocalRoleAssetUrl(path: string): string {
  const key = path.replace(/\\/g, '/').replace(/^\//, '').split('?')[0] ?? ''
  return key === '' ? '' : (BUILTIN_ROLE_PICTURES.get(key) ?? '')
}

export function buildAssetUrl(host: unknown, path: unknown): string {
  const relative = textOf(path)
  if (isLocalRoleAssetsHost(host)) return withAssetUrlCacheBust(resolveLocalRoleAssetUrl(relative))
  return withAssetUrlCacheBust(`${trimHost(host)}/${relative.replace(/^\//, '')}`)
}

function hostOf(hints: { assetsHost?: unknown }): string {
  return 'assetsHost' in hints ? textOf(hints.assetsHost).trim() : getLoadedAppearanceAssetsHost()
}

export function resolveAppearanceAssetFolder(type: unknown): string {
  const trimmed = textOf(type).trim()
  return APPEARANCE_ASSET_TYPE_FOLDER[trimmed] ?? trimmed
}

export function appearanceAssetPath(type: unknown, name: unknown): string {
  const folder = resolveAppearanceAssetFolder(type)
  const file = textOf(name).trim()
  return folder === '' || file === '' ? '' : `${folder}/${file}`
}

export function bagAppearanceAssetPath(item: { asset_type?: unknown; asset_name?: unknown }): string {
  return appearanceAssetPath(item.asset_type, item.asset_name)
}

/** A layer url joined to the host; no built-in lookup and no cache-busting. */
export function resolveAppearanceAssetUrl(url: unknown, host: unknown): string {
  const trimmed = textOf(url).trim()
  if (trimmed === '') return ''
  if (isAbsoluteUrl(trimmed)) return trimmed
  const base = trimHost(host)
  const path = trimmed.replace(/^\//, '')
  return base === '' ? path : `${base}/${path}`
}

function urlFromEntry(url: string, host: string): string {
  const trimmed = url.trim()
  if (trimmed === '') return ''
  return isAbsoluteUrl(trimmed) ? withAssetUrlCacheBust(trimmed) : buildAssetUrl(host, trimmed)
}

export interface AssetHints {
  assetId?: unknown
  fileKey?: unknown
  assetType?: AppearanceAssetType
  assetsHost?: unknown
}

export function resolveAppearanceAssetDisplayUrl(hints: AssetHints): string {
  const entry = resolveAppearanceMeta(hints)
  return entry ? urlFromEntry(entry.url, hostOf(hints)) : ''
}

export function resolveAppearanceAtlasUrl(hints: AssetHints): string {
  const host = hostOf(hints)
  const direct = getAppearanceAtlasById(hints.assetId)
  if (direct && (hints.assetType === undefined || atlasTypeToAssetType(direct.asset_type) === hints.assetType)) {
    return urlFromEntry(direct.url, host)
  }
  const entry = resolveAppearanceMeta(hints)
  const own = entry?.atlas?.url.trim() ?? ''
  if (own !== '') return urlFromEntry(own, host)
  if (entry) {
    const atlas = findAppearanceAtlasByHeightLightId(entry.asset_id, assetTypeToAtlasType(entry.asset_type))
    if (atlas) return urlFromEntry(atlas.url, host)
  }
  return ''
}

export function resolveBagAppearanceImageUrl(host: unknown, item: { asset_type?: unknown; asset_name?: unknown; asset_id?: unknown }): string {
  const type = normalizeAppearanceType(item.asset_type)
  if (type) {
    const id = typeof item.asset_id === 'number' && Number.isFinite(item.asset_id) ? item.asset_id : undefined
    const hit = resolveAppearanceAtlasUrl({
      assetId: id,
      fileKey: textOf(item.asset_name).replace(/\.png$/i, '').trim(),
      assetType: type,
      assetsHost: textOf(host),
    })
    if (hit !== '') return hit
  }
  return buildAssetUrl(host, bagAppearanceAssetPath(item))
}

export function resolveChestRewardImageUrl(host: unknown, assetType: unknown, assetName: unknown, assetId: unknown): string {
  const id = typeof assetId === 'number' && Number.isFinite(assetId) && assetId > 0 ? assetId : undefined
  return resolveBagAppearanceImageUrl(host, { asset_type: assetType, asset_name: assetName, asset_id: id })
}

export function normalizeCharacterLayerAction(action: unknown): number {
  const number = Math.trunc(Number(action))
  return Number.isFinite(number) ? number : 1
}

export function getCharacterSkinLayer(entry: AppearanceAssetMeta, layer: unknown, action: unknown): AppearanceLayer | undefined {
  const step = normalizeCharacterLayerAction(action)
  if (layer === 'body') return step === 2 ? entry.body2 : step === 3 ? entry.body3 : entry.body1
  return step === 2 ? entry.head2 : entry.head1
}

export function resolveCharacterSkinLayerUrl(hints: { assetId?: unknown; fileKey?: unknown; assetsHost?: unknown; layer: unknown; action: unknown }): string {
  const entry = resolveAppearanceMeta({ assetId: hints.assetId, fileKey: hints.fileKey, assetType: 'character_skin' })
  if (!entry || entry.asset_type !== 'character_skin') return ''
  const layer = getCharacterSkinLayer(entry, hints.layer, hints.action)
  if (!layer || layer.url.trim() === '') return ''
  return withAssetUrlCacheBust(resolveAppearanceAssetUrl(layer.url, hostOf(hints)))
}

export function canResolveCharacterSkinLayers(hints: { assetId?: unknown; fileKey?: unknown }): boolean {
  const entry = resolveAppearanceMeta({ assetId: hints.assetId, fileKey: hints.fileKey, assetType: 'character_skin' })
  return Boolean(entry && entry.asset_type === 'character_skin' && entry.body1?.url && entry.head1?.url)
}

// ---- the user's appearance record ----

type Part = { id?: unknown; name?: unknown; [field: string]: unknown } | null | undefined
interface AppearanceRecord {
  character?: Part
  accessory?: Part
  emote?: unknown
}

export function toAppearanceOffset(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0
  if (typeof value === 'string' && value.trim() !== '') {
    const number = Number(value)
    return Number.isFinite(number) ? number : 0
  }
  return 0
}

export function appearanceAssetId(part: Part): number {
  return typeof part?.id === 'number' && Number.isFinite(part.id) ? part.id : 0
}

export function appearanceAssetName(part: Part): string {
  return typeof part?.name === 'string' ? part.name.trim() : ''
}

export function appearanceAssetMeta(part: Part, type: AppearanceAssetType): AppearanceAssetMeta | null {
  const entry = getAppearanceAssetById(appearanceAssetId(part))
  return entry && entry.asset_type === type ? entry : null
}

export function resolvedAppearanceAssetName(part: Part, type: AppearanceAssetType): string {
  const entry = appearanceAssetMeta(part, type)
  const name = entry ? resolveAppearanceAssetFileName(entry.asset_id) : ''
  return name !== '' ? name : appearanceAssetName(part)
}

const partOf = (user: unknown, key: keyof AppearanceRecord): Part =>
  typeof user === 'object' && user !== null ? ((user as AppearanceRecord)[key] as Part) : undefined

export const getUserCharacterAssetId = (user: unknown): number => appearanceAssetId(partOf(user, 'character'))
export const getUserAccessoryAssetId = (user: unknown): number => appearanceAssetId(partOf(user, 'accessory'))
export const getUserCharacterAssetName = (user: unknown): string => resolvedAppearanceAssetName(partOf(user, 'character'), 'character_skin')
export const getUserAccessoryAssetName = (user: unknown): string => resolvedAppearanceAssetName(partOf(user, 'accessory'), 'accessory')

export function getUserEmoteAssets(user: unknown): Array<Record<string, unknown> & { name: string }> {
  const list = partOf(user, 'emote') as unknown
  if (!Array.isArray(list)) return []
  return list
    .filter((item): item is Record<string, unknown> => typeof item === 'object' && item !== null)
    .map((item) => ({ ...item, name: resolvedAppearanceAssetName(item, 'emote') }))
}

export function getUserAccessoryOffset(user: unknown): { x: number; y: number } {
  const character = partOf(user, 'character')
  const entry = appearanceAssetMeta(character, 'character_skin')
  if (entry) return { x: entry.offset_x, y: entry.offset_y }
  return { x: toAppearanceOffset(character?.x), y: toAppearanceOffset(character?.y) }
}

export function getUserCharacterMyOffset(user: unknown): { x: number; y: number } {
  const character = partOf(user, 'character')
  const entry = appearanceAssetMeta(character, 'character_skin')
  if (entry) return { x: entry.my_offset_x, y: entry.my_offset_y }
  return { x: toAppearanceOffset(character?.my_x), y: toAppearanceOffset(character?.my_y) }
}
