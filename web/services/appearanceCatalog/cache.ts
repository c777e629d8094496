// The stored copy of the appearance catalog: one record in the IndexedDB
// database that every window of the program shares, opened for each read or
// write and closed when its transaction completes. An older version kept the
// same record in local storage; it is moved over the first time it is read.

import { diagnosticErrorCode, logDiagnostic } from '../diagnosticLog'

export const CATALOG_DB_NAME = 'nolumoxle_appearance_asset'
export const CATALOG_DB_VERSION = 1
export const CATALOG_STORE = 'catalog'
export const CATALOG_RECORD_KEY = 'appearance_asset_catalog_v1'
export const LEGACY_CATALOG_STORAGE_KEY = 'appearance_asset_catalog_v1'

export interface CatalogCacheRecord {
  key: typeof CATALOG_RECORD_KEY
  assets_json_ts: number
  assets_host: string
  payload: Record<string, unknown>
}

export const CATALOG_GROUPS = ['character_skin', 'accessory', 'emote', 'character_skin_atlas', 'accessory_atlas', 'emote_atlas'] as const

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null
}

/** A JSON object with at least one of the six groups as an object (an array counts as one). */
export function isValidCatalogRoot(root: unknown): root is Record<string, unknown> {
  return isObject(root) && !Array.isArray(root) && CATALOG_GROUPS.some((group) => isObject(root[group]))
}

/** A number, a decimal text (blank is 0), else 0; never a non-finite value. */
export function toFiniteNumber(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0
  if (typeof value === 'string') {
    if (value.trim() === '') return 0
    const number = Number(value)
    return Number.isFinite(number) ? number : 0
  }
  return 0
}

export function parseCacheRecord(value: unknown): CatalogCacheRecord | null {
  if (!isObject(value)) return null
  const ts = toFiniteNumber(value.assets_json_ts)
  const host = typeof value.assets_host === 'string' ? value.assets_host.trim() : ''
  if (!(ts > 0) || host === '' || !isValidCatalogRoot(value.payload)) return null
  return { key: CATALOG_RECORD_KEY, assets_json_ts: ts, assets_host: host, payload: value.payload }
}

function cacheFailure(warning: string, event: string, error: unknown): void {
  console.warn(warning, error)
  void logDiagnostic('ASSET', event, { cache: 'appearance_catalog', reason_code: diagnosticErrorCode(error) }, 'warn')
}

function factory(): IDBFactory {
  const db = (globalThis as { indexedDB?: IDBFactory }).indexedDB
  if (!db) throw new Error('indexedDB unavailable')
  return db
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory().open(CATALOG_DB_NAME, CATALOG_DB_VERSION)
    request.onupgradeneeded = () => {
      const db = request.result
      if (!db.objectStoreNames.contains(CATALOG_STORE)) db.createObjectStore(CATALOG_STORE, { keyPath: 'key' })
    }
    request.onsuccess = () => resolve(request.result)
    request.onerror = () => reject(request.error ?? new Error('indexedDB open failed'))
    request.onblocked = () => reject(new Error('indexedDB open failed'))
  })
}

export async function idbGetAppearanceAssetCache(): Promise<unknown> {
  const db = await openDatabase()
  try {
    return await new Promise<unknown>((resolve, reject) => {
      const tx = db.transaction(CATALOG_STORE, 'readonly')
      const request = tx.objectStore(CATALOG_STORE).get(CATALOG_RECORD_KEY)
      let value: unknown
      request.onsuccess = () => {
        value = request.result
      }
      request.onerror = () => reject(request.error ?? new Error('indexedDB get failed'))
      tx.oncomplete = () => resolve(value)
      tx.onabort = () => reject(tx.error ?? new Error('indexedDB get failed'))
    })
  } finally {
    db.close()
  }
}

export async function idbPutAppearanceAssetCache(record: CatalogCacheRecord): Promise<void> {
  const db = await openDatabase()
  try {
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction(CATALOG_STORE, 'readwrite')
      const request = tx.objectStore(CATALOG_STORE).put(record)
      request.onerror = () => reject(request.error ?? new Error('indexedDB put failed'))
      tx.oncomplete = () => resolve()
      tx.onerror = () => reject(tx.error ?? new Error('indexedDB put tx failed'))
      tx.onabort = () => reject(tx.error ?? new Error('indexedDB put tx failed'))
    })
  } finally {
    db.close()
  }
}

/** Stores the record; a failure is logged and not passed on. */
export async function writeCacheFile(record: CatalogCacheRecord): Promise<void> {
  try {
    await idbPutAppearanceAssetCache(record)
  } catch (error) {
    cacheFailure('[ROOM-SIO] appearance_asset IndexedDB 写失败', 'cache_write_failed', error)
  }
}

async function readLegacyLocalStorageCache(): Promise<CatalogCacheRecord | null> {
  let text: string | null
  try {
    text = globalThis.localStorage?.getItem(LEGACY_CATALOG_STORAGE_KEY) ?? null
  } catch (error) {
    console.warn('[ROOM-SIO] appearance_asset 读旧 localStorage 失败', error)
    return null
  }
  if (!text) return null
  let parsed: unknown
  try {
    parsed = JSON.parse(text)
  } catch (error) {
    console.warn('[ROOM-SIO] appearance_asset 读旧 localStorage 失败', error)
    return null
  }
  const record = parseCacheRecord(parsed)
  try {
    globalThis.localStorage?.removeItem(LEGACY_CATALOG_STORAGE_KEY)
  } catch {
    // Read again next time, and removed then.
  }
  if (record) await writeCacheFile(record)
  return record
}

/** The stored record when it counts, else the legacy copy, else null; never rejects. */
export async function readCacheFile(): Promise<CatalogCacheRecord | null> {
  let stored: unknown = null
  try {
    stored = await idbGetAppearanceAssetCache()
  } catch (error) {
    cacheFailure('[ROOM-SIO] appearance_asset IndexedDB 读失败', 'cache_read_failed', error)
  }
  return parseCacheRecord(stored) ?? readLegacyLocalStorageCache()
}
