// Finding the release manifest: the assets host's location file names it.
// Both are small and fetched inside a time limit and a size cap.

import { fetchTextWithin } from '../../shell/limitedFetch'
import type { AppUpdateState } from './state'

export const UPDATER_LATEST_HOST_FILE_NAME = 'latest-global_host.json'
/** Every fetch of the update flow gives up after this long, body included. */
export const UPDATE_FETCH_TIMEOUT_MS = 10_000
/** The location file and the manifest are small: a longer body is refused. */
export const UPDATE_FETCH_MAX_BYTES = 1024 * 1024

/** The reply of `url` with its whole body, read inside the time limit and the size cap. */
function fetchWithLimit(flow: AppUpdateState, url: string, what: string) {
  const deps = flow.deps
  return fetchTextWithin((address, init) => deps.fetch(address, init), url, {
    timeoutMs: UPDATE_FETCH_TIMEOUT_MS,
    maxBytes: UPDATE_FETCH_MAX_BYTES,
    what,
    setTimeout: deps.setTimeout,
    clearTimeout: deps.clearTimeout,
  })
}

/** The manifest's address from the location file; null while no assets host is known. */
export async function resolveUpdaterLatestJsonUrl(flow: AppUpdateState): Promise<string | null> {
  if (flow.assetsHost === '') return null
  const base = `${flow.assetsHost}/app/json-host/${UPDATER_LATEST_HOST_FILE_NAME}`
  let locationUrl: string
  try {
    const url = new URL(base)
    url.searchParams.set('v', String(flow.deps.now()))
    locationUrl = url.href
  } catch {
    locationUrl = `${base}${base.includes('?') ? '&' : '?'}v=${flow.deps.now()}`
  }
  const response = await fetchWithLimit(flow, locationUrl, 'updater host')
  if (!response.ok) throw new Error(`updater host HTTP ${response.status}`)
  let body: unknown
  try {
    body = JSON.parse(response.text)
  } catch {
    throw new Error('invalid updater host json')
  }
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw new Error('invalid updater host json')
  const raw = (body as Record<string, unknown>).url
  const url = typeof raw === 'string' ? raw.trim() : ''
  if (url === '' || !(url.startsWith('https://') || url.startsWith('http://'))) throw new Error('updater host missing url')
  return url
}

/** The manifest itself; null (logged) when it cannot be had. */
export async function fetchUpdaterManifest(flow: AppUpdateState): Promise<unknown> {
  const deps = flow.deps
  try {
    const url = await resolveUpdaterLatestJsonUrl(flow)
    if (url === null) return null
    const response = await fetchWithLimit(flow, url, 'manifest')
    if (!response.ok) {
      deps.logDiagnostic('manifest_load_failed', { stage: 'http', http_status: response.status }, 'warn')
      return null
    }
    return JSON.parse(response.text)
  } catch (error) {
    deps.reportAlert('update:manifest_load_failed')
    deps.logDiagnostic('manifest_load_failed', { stage: 'fetch_or_parse', reason_code: deps.reasonCode(error) }, 'warn')
    return null
  }
}
