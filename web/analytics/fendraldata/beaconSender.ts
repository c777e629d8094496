// The beacon sender: a form-data body handed to the browser's beacon interface,
// which sends it even while the page goes away. Nothing is heard back.

import { base64Encode } from './serialise'
import { LIB_VERSION } from './config'

export function hasBeacon(): boolean {
  return typeof navigator !== 'undefined' && typeof navigator.sendBeacon === 'function'
}

export interface BeaconDebug {
  deviceId: string
  appId: string
  dryRun: boolean
}

/** Normal mode: one field "data", the base64 text of the record; debug mode: the item's JSON and its fields. */
export function beaconBody(record: unknown, item: unknown, debug: BeaconDebug | null): FormData {
  const form = new FormData()
  if (!debug) {
    form.append('data', base64Encode(JSON.stringify(record)))
    return form
  }
  form.append('data', JSON.stringify(item))
  form.append('source', 'client')
  form.append('deviceId', debug.deviceId)
  form.append('appid', debug.appId)
  form.append('version', LIB_VERSION)
  if (debug.dryRun) form.append('dryRun', '1')
  return form
}

export function sendWithBeacon(url: string, body: FormData): void {
  try {
    navigator.sendBeacon(url, body)
  } catch {
    // A beacon the browser refuses is not noticed.
  }
}
