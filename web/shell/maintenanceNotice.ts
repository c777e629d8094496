// An HTTP 601 answer of the service means maintenance: the window that got it
// asks the native side to show the maintenance notice, with the texts the
// answer names (read from the remote dictionary by the update window) or,
// when the body is unusable, with the built-in ones. A window asks once per
// distinct usable payload; a failed request is tried again on the next 601.

import { maintenanceCommands } from './commands/update'
import type { MaintenanceNoticePayload } from './modalBridge'

export const MAINTENANCE_HTTP_STATUS = 601

const KEY_PATTERN = /^[A-Za-z0-9_.-]{1,128}$/

function httpAddress(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined
  let url: URL
  try {
    url = new URL(value)
  } catch {
    return undefined
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return undefined
  return url.toString().replace(/\/+$/, '')
}

function textKey(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined
  const key = value.trim()
  return KEY_PATTERN.test(key) ? key : undefined
}

async function bodyValue(body: unknown): Promise<unknown> {
  if (typeof Blob !== 'undefined' && body instanceof Blob) return JSON.parse(await body.text())
  if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) {
    const bytes = body instanceof ArrayBuffer ? new Uint8Array(body) : new Uint8Array(body.buffer, body.byteOffset, body.byteLength)
    return JSON.parse(new TextDecoder('utf-8').decode(bytes))
  }
  if (typeof body === 'string') return JSON.parse(body)
  return body
}

/** The notice payload of a server answer body, or null when it has none. */
export async function parseMaintenancePayload(body: unknown): Promise<MaintenanceNoticePayload | null> {
  try {
    const value = await bodyValue(body)
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return null
    const record = value as Record<string, unknown>
    const payload: MaintenanceNoticePayload = {}
    const assetsHost = httpAddress(record.assets_host)
    if (assetsHost) payload.assetsHost = assetsHost
    if (record['title-group'] === 'web') payload.titleGroup = 'web'
    const titleKey = textKey(record['title-key'])
    if (titleKey) payload.titleKey = titleKey
    if (record['content-group'] === 'web') payload.contentGroup = 'web'
    const contentKey = textKey(record['content-key'])
    if (contentKey) payload.contentKey = contentKey
    return payload
  } catch {
    console.warn('[maintenance-notice] invalid response body; using local text')
    return null
  }
}

let requested = false
let lastSignature: string | null = null

/** Asks for the maintenance notice; returns at once. */
export function openMaintenanceNotice(body: unknown): void {
  void requestNotice(body)
}

async function requestNotice(body: unknown): Promise<void> {
  const payload = await parseMaintenancePayload(body)
  const signature = JSON.stringify(payload)
  if (requested && (payload === null || signature === lastSignature)) return
  requested = true
  lastSignature = signature
  setTimeout(() => {
    maintenanceCommands
      .openMaintenanceNotice({ payload })
      .catch((error: unknown) => {
        console.error('[maintenance-notice] open failed', error)
        requested = false
      })
  }, 0)
}

/** Forgets earlier requests (tests). */
export function resetMaintenanceNoticeState(): void {
  requested = false
  lastSignature = null
}
