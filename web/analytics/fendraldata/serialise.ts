// What travels to the collector: the collector base of the configured
// address, the record as compact JSON in UTF-8 base64 with its hash, and the
// query texts of the normal and debug endpoints.

import { LIB_VERSION } from './config'

/** Scheme and lower-case host, with ":" and the port only when the address names one. */
export function collectorBase(serverUrl: string, pageHref?: string): string {
  let text = serverUrl.replace(/\s+/g, '')
  if (!/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(text)) {
    const pageScheme = /^([a-zA-Z][a-zA-Z0-9+.-]*:)/.exec(pageHref ?? (typeof location === 'undefined' ? '' : location.href))
    text = `${pageScheme?.[1] ?? 'https:'}${text.startsWith('//') ? '' : '//'}${text}`
  }
  const match = /^([a-zA-Z][a-zA-Z0-9+.-]*):\/\/(?:[^/?#@]*@)?(\[[^\]]*\]|[^/?#:]*)(?::(\d*))?/.exec(text)
  if (!match) return text
  const scheme = (match[1] ?? '').toLowerCase()
  const host = (match[2] ?? '').toLowerCase()
  const port = match[3] ? `:${match[3]}` : ''
  return `${scheme}://${host}${port}`
}

export function base64Encode(text: string): string {
  const bytes = new TextEncoder().encode(text)
  let binary = ''
  const CHUNK = 0x8000
  for (let i = 0; i < bytes.length; i += CHUNK) binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK))
  return btoa(binary)
}

/** h = h × 31 + code unit, wrapped to a signed 32-bit integer. */
export function hashCode(text: string): number {
  let h = 0
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0
  return h
}

/** "&data=…&ext=crc%3D…&version=…" of a record (the caller may append X-Data-Appid). */
export function normalQueryText(record: unknown): string {
  const data = base64Encode(JSON.stringify(record))
  return `&data=${encodeURIComponent(data)}&ext=${encodeURIComponent(`crc=${hashCode(data)}`)}&version=${LIB_VERSION}`
}

export interface DebugQuery {
  deviceId: string
  appId: string
  dryRun: boolean
}

/** The debug endpoint's query text: the event item's JSON itself, no wrapper, no base64. */
export function debugQueryText(item: unknown, query: DebugQuery): string {
  return (
    `&data=${encodeURIComponent(JSON.stringify(item))}&source=client&deviceId=${query.deviceId}` +
    `&appid=${query.appId}&version=${LIB_VERSION}${query.dryRun ? '&dryRun=1' : ''}`
  )
}

export function withAppIdParameter(queryText: string, xDataAppId: string | undefined): string {
  return xDataAppId ? `${queryText}&X-Data-Appid=${xDataAppId}` : queryText
}

/** The endpoint, "?" unless it holds one, then the query text. */
export function requestAddress(endpoint: string, queryText: string): string {
  return `${endpoint}${endpoint.includes('?') ? '' : '?'}${queryText}`
}
