// The page's copy of the service's appearance catalog: every wearable asset
// with its picture, offsets and, for character skins, the body and head
// layers the pet is drawn from; and the atlas pictures of the bag and atlas
// lists. Found through a pointer file on the asset host, stored in IndexedDB
// for every window, held in memory per page.

import { shallowRef, type ShallowRef } from 'vue'
import { reportAlert } from '../alertReport'
import { CATALOG_RECORD_KEY, readCacheFile, toFiniteNumber, writeCacheFile, type CatalogCacheRecord } from '../appearanceCatalogCache'
import { diagnosticErrorCode, logDiagnostic } from '../diagnosticLog'
import { buildCatalogMaps } from './catalogMaps'
import { fetchAppearanceAssetJson } from './download'
import type { AppearanceAssetMeta, AppearanceAssetType, AppearanceAtlasMeta, AppearanceAtlasType } from './types'

export { toFiniteNumber } from '../appearanceCatalogCache'
export { assetTypeToAtlasType, atlasTypeToAssetType } from './atlasTypes'
export { buildCatalogMaps } from './catalogMaps'
export {
  APPEARANCE_CATALOG_FILE_TIMEOUT_MS,
  APPEARANCE_HOST_FILE_TIMEOUT_MS,
  buildAppearanceAssetHostJsonUrl,
  fetchAppearanceAssetJson,
  withAppearanceAssetHostCacheBust,
} from './download'
export type { AppearanceAssetMeta, AppearanceAssetType, AppearanceAtlasMeta, AppearanceAtlasType, AppearanceLayer } from './types'

export const CATALOG_WAIT_DEFAULT_MS = 5000

// ---- module state ----

const assetMap: ShallowRef<ReadonlyMap<number, AppearanceAssetMeta>> = shallowRef(new Map())
const atlasMap: ShallowRef<ReadonlyMap<number, AppearanceAtlasMeta>> = shallowRef(new Map())
let loadedAssetsHost = ''
let loadedAssetsJsonTs = 0
let loadInflight: Promise<boolean> | null = null
const catalogReadyWaiters = new Set<{ resolve: (value: boolean) => void; timer: ReturnType<typeof setTimeout> }>()

/** The observable asset map (replaced whole by every apply). */
export const appearanceAssetCatalog: Readonly<ShallowRef<ReadonlyMap<number, AppearanceAssetMeta>>> = assetMap
export const appearanceAtlasCatalog: Readonly<ShallowRef<ReadonlyMap<number, AppearanceAtlasMeta>>> = atlasMap

export function getLoadedAppearanceAssetJsonTs(): number {
  return loadedAssetsJsonTs
}

export function getLoadedAppearanceAssetsHost(): string {
  return loadedAssetsHost
}

function notifyAppearanceCatalogReady(): void {
  if (assetMap.value.size === 0) return
  for (const waiter of [...catalogReadyWaiters]) {
    catalogReadyWaiters.delete(waiter)
    clearTimeout(waiter.timer)
    waiter.resolve(true)
  }
}

function applyCatalog(root: Record<string, unknown>, host: string, ts: number): void {
  const { assets, atlases } = buildCatalogMaps(root)
  assetMap.value = assets
  atlasMap.value = atlases
  loadedAssetsHost = host
  loadedAssetsJsonTs = ts
  notifyAppearanceCatalogReady()
}

/** Back to an empty catalog (tests). */
export function resetAppearanceCatalogForTests(): void {
  assetMap.value = new Map()
  atlasMap.value = new Map()
  loadedAssetsHost = ''
  loadedAssetsJsonTs = 0
  loadInflight = null
  for (const waiter of catalogReadyWaiters) clearTimeout(waiter.timer)
  catalogReadyWaiters.clear()
}

// ---- loading ----

async function loadCatalog(host: string, ts: number): Promise<boolean> {
  const record: CatalogCacheRecord | null = await readCacheFile()
  if (record && ts > 0 && record.assets_json_ts === ts) {
    applyCatalog(record.payload, host, ts)
    return true
  }
  try {
    const root = await fetchAppearanceAssetJson(host)
    const stamp = ts > 0 ? ts : Date.now()
    await writeCacheFile({ key: CATALOG_RECORD_KEY, assets_json_ts: stamp, assets_host: host, payload: root })
    applyCatalog(root, host, stamp)
    return true
  } catch (error) {
    const fallback = record ? 'cache' : assetMap.value.size > 0 ? 'memory' : 'none'
    console.warn('[ROOM-SIO] appearance_asset 拉取失败', error)
    reportAlert('config:appearance_catalog_load_failed')
    void logDiagnostic('ASSET', 'catalog_load_failed', { asset: 'appearance_catalog', reason_code: diagnosticErrorCode(error), fallback }, 'warn')
    if (record) {
      applyCatalog(record.payload, host, record.assets_json_ts)
      return true
    }
    return assetMap.value.size > 0
  }
}

/** Makes the catalog of that host and timestamp current; true when a catalog is available afterwards. */
export function ensureAppearanceAssetCatalog(options: { assetsHost: unknown; assetsJsonTs?: unknown }): Promise<boolean> {
  const host = typeof options.assetsHost === 'string' ? options.assetsHost.trim() : ''
  const ts = toFiniteNumber(options.assetsJsonTs)
  if (host === '') return Promise.resolve(assetMap.value.size > 0)
  if (assetMap.value.size > 0 && loadedAssetsHost === host && ts > 0 && ts === loadedAssetsJsonTs) return Promise.resolve(true)
  if (loadInflight) return loadInflight
  const load = loadCatalog(host, ts).finally(() => {
    if (loadInflight === load) loadInflight = null
  })
  loadInflight = load
  return load
}

export function waitForAppearanceAssetCatalog(timeoutMs: number = CATALOG_WAIT_DEFAULT_MS): Promise<boolean> {
  if (assetMap.value.size > 0) return Promise.resolve(true)
  return new Promise((resolve) => {
    const waiter = {
      resolve,
      timer: setTimeout(() => {
        catalogReadyWaiters.delete(waiter)
        resolve(assetMap.value.size > 0)
      }, Math.max(0, timeoutMs)),
    }
    catalogReadyWaiters.add(waiter)
    notifyAppearanceCatalogReady()
  })
}

// ---- lookups ----

const isPositive = (id: unknown): id is number => typeof id === 'number' && Number.isFinite(id) && id > 0

export function getAppearanceAssetById(id: unknown): AppearanceAssetMeta | null {
  return isPositive(id) ? (assetMap.value.get(id) ?? null) : null
}

export function getAppearanceAtlasById(id: unknown): AppearanceAtlasMeta | null {
  return isPositive(id) ? (atlasMap.value.get(id) ?? null) : null
}

export function resolvePetAssetIdFromAppearanceId(id: unknown): number {
  if (!isPositive(id)) return 0
  const atlas = atlasMap.value.get(id)
  return atlas && atlas.height_light_id > 0 ? atlas.height_light_id : id
}

export function findAppearanceAtlasByHeightLightId(id: unknown, type?: AppearanceAtlasType): AppearanceAtlasMeta | null {
  if (!isPositive(id)) return null
  for (const entry of atlasMap.value.values()) {
    if (entry.height_light_id === id && (type === undefined || entry.asset_type === type)) return entry
  }
  return null
}

function stripPng(text: string): string {
  return text.trim().replace(/\.png$/i, '').trim()
}

export function fileKeyFromAssetUrl(address: string): string {
  const path = address.split('?')[0] ?? ''
  const segments = path.split('/')
  return stripPng(segments[segments.length - 1] ?? '')
}

export function findAppearanceAssetByFileKey(key: unknown, type?: AppearanceAssetType): AppearanceAssetMeta | null {
  const wanted = typeof key === 'string' ? stripPng(key) : ''
  if (wanted === '') return null
  for (const entry of assetMap.value.values()) {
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
    const direct = assetMap.value.get(hints.assetId)
    if (fits(direct)) return direct!
    const pet = resolvePetAssetIdFromAppearanceId(hints.assetId)
    if (pet !== hints.assetId) {
      const mapped = assetMap.value.get(pet)
      if (fits(mapped)) return mapped!
    }
  }
  if (typeof hints.fileKey === 'string' && hints.fileKey.trim() !== '') return findAppearanceAssetByFileKey(hints.fileKey, hints.assetType)
  return null
}

function fileNameOfUrl(url: string): string {
  const path = url.split('?')[0] ?? ''
  const segments = path.split('/')
  return (segments[segments.length - 1] ?? '').trim()
}

export function resolveAppearanceAssetFileName(id: unknown): string {
  const entry = getAppearanceAssetById(id) ?? getAppearanceAssetById(resolvePetAssetIdFromAppearanceId(id))
  return entry ? fileNameOfUrl(entry.url) : ''
}

export function resolveAppearanceAssetFileKey(id: unknown): string {
  return stripPng(resolveAppearanceAssetFileName(id))
}
