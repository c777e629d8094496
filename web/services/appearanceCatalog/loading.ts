// Making a host's catalogue current: the stored copy when its timestamp is
// the one asked for, else a download that replaces it. A failed download
// falls back to the stored copy, then to what is in memory.

import { reportAlert } from '../alertReport'
import { CATALOG_RECORD_KEY, readCacheFile, toFiniteNumber, writeCacheFile, type CatalogCacheRecord } from './cache'
import { diagnosticErrorCode, logDiagnostic } from '../diagnosticLog'
import { buildCatalogMaps } from './catalogMaps'
import { fetchAppearanceAssetJson } from './download'
import { catalog } from './state'
import { notifyAppearanceCatalogReady } from './waiting'

function applyCatalog(root: Record<string, unknown>, host: string, ts: number): void {
  const { assets, atlases } = buildCatalogMaps(root)
  catalog.assets.value = assets
  catalog.atlases.value = atlases
  catalog.loadedHost = host
  catalog.loadedJsonTs = ts
  notifyAppearanceCatalogReady()
}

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
    const fallback = record ? 'cache' : catalog.assets.value.size > 0 ? 'memory' : 'none'
    console.warn('[ROOM-SIO] appearance_asset 拉取失败', error)
    reportAlert('config:appearance_catalog_load_failed')
    void logDiagnostic('ASSET', 'catalog_load_failed', { asset: 'appearance_catalog', reason_code: diagnosticErrorCode(error), fallback }, 'warn')
    if (record) {
      applyCatalog(record.payload, host, record.assets_json_ts)
      return true
    }
    return catalog.assets.value.size > 0
  }
}

/** Makes the catalog of that host and timestamp current; true when a catalog is available afterwards. */
export function ensureAppearanceAssetCatalog(options: { assetsHost: unknown; assetsJsonTs?: unknown }): Promise<boolean> {
  const host = typeof options.assetsHost === 'string' ? options.assetsHost.trim() : ''
  const ts = toFiniteNumber(options.assetsJsonTs)
  if (host === '') return Promise.resolve(catalog.assets.value.size > 0)
  if (catalog.assets.value.size > 0 && catalog.loadedHost === host && ts > 0 && ts === catalog.loadedJsonTs) return Promise.resolve(true)
  if (catalog.inflight) return catalog.inflight
  const load = loadCatalog(host, ts).finally(() => {
    if (catalog.inflight === load) catalog.inflight = null
  })
  catalog.inflight = load
  return load
}
