// The catalogue's download: a pointer file on the asset host names where the
// catalogue itself lies. Each file has its own time limit, so a hung host
// ends as a failed load instead of holding every later caller.

import { isValidCatalogRoot } from './cache'
import { isObject, trimmedUrl } from './rawValues'

export const APPEARANCE_HOST_FILE_TIMEOUT_MS = 10_000
export const APPEARANCE_CATALOG_FILE_TIMEOUT_MS = 30_000

export function buildAppearanceAssetHostJsonUrl(host: string): string {
  return `${host.replace(/\/+$/, '')}/app/json-host/appearance_asset_host.json`
}

export function withAppearanceAssetHostCacheBust(address: string, now: number = Date.now()): string {
  try {
    const url = new URL(address)
    url.searchParams.set('v', String(now))
    return url.href
  } catch {
    return `${address}${address.includes('?') ? '&' : '?'}v=${now}`
  }
}

async function fetchJson(url: string, what: string, timeoutMs: number): Promise<unknown> {
  const controller = new AbortController()
  const timer = setTimeout(() => controller.abort(new Error(`${what} timeout after ${timeoutMs} ms`)), timeoutMs)
  try {
    const response = await fetch(url, { cache: 'no-store', signal: controller.signal })
    if (response.status < 200 || response.status > 299) throw new Error(`${what} HTTP ${response.status}`)
    return await response.json()
  } catch (error) {
    // An abort carries the reason given above; keep "timeout" in its text.
    if (controller.signal.aborted) throw controller.signal.reason instanceof Error ? controller.signal.reason : new Error(`${what} timeout`)
    throw error
  } finally {
    clearTimeout(timer)
  }
}

export async function fetchAppearanceAssetJson(host: string): Promise<Record<string, unknown>> {
  const pointerUrl = withAppearanceAssetHostCacheBust(buildAppearanceAssetHostJsonUrl(host))
  const pointer = await fetchJson(pointerUrl, 'appearance_asset_host', APPEARANCE_HOST_FILE_TIMEOUT_MS)
  if (!isObject(pointer) || Array.isArray(pointer)) throw new Error('invalid appearance_asset_host.json')
  const url = trimmedUrl(pointer.url)
  if (url === '') throw new Error('appearance_asset_host.json missing url')
  const root = await fetchJson(url, 'appearance_asset.json', APPEARANCE_CATALOG_FILE_TIMEOUT_MS)
  if (!isValidCatalogRoot(root)) throw new Error('invalid appearance_asset.json shape')
  return root
}
