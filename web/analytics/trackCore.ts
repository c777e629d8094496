// The application's tracking layer over the analytics library: every event
// carries the same common properties (all texts) and its own extras as texts.
// Nothing here fails or raises; whether an event arrives is the library's
// business.

import { TRACK_EVENT_ID, TRACK_EVENT_NAME } from '../shell/buildConstants'
import type { UserInfo } from '../services/authSession'
import { trackLang } from './trackEncodings'

export const OBSOLETE_LOGIN_METHOD_KEY = 'nolumoxle-track-login'
export const LOGIN_CUID_STORAGE_KEY = 'nolumoxle-login-cuid'
export const TRACK_FLUSH_BEFORE_EXIT_WAIT_MS = 1500
/** How long the quit path waits for app_exit to leave. */
export const APP_EXIT_TRACK_WAIT_MS = 1500

/** What the layer uses of the analytics library. */
export interface TrackingSdk {
  setSuperProperties(properties: Record<string, unknown>): void
  track(eventName: string, properties?: Record<string, unknown>, time?: Date, callback?: () => void): void
  getDeviceId(): string
  flush(): void
}

export interface TrackingDeps {
  sdk: TrackingSdk
  appVersion(): Promise<unknown>
  osInfo(): Promise<unknown>
  locale(): string
  userInfo(): UserInfo | null
  storage(): Pick<Storage, 'getItem' | 'removeItem'> | null
  sleep(ms: number): Promise<void>
}

export type TrackExtras = Record<string, unknown>
export type LoginMethod = 'uid' | 'fendral'

function textOrEmpty(value: unknown): string {
  return value === undefined || value === null ? '' : String(value)
}

export function createTrackCore(deps: TrackingDeps) {
  const cache = { os: '', osVersion: '', appVersion: '', deviceId: '' }
  let initRun: Promise<void> | null = null
  let loginMethod: LoginMethod = 'fendral'

  const readDeviceId = (): string => {
    try {
      return textOrEmpty(deps.sdk.getDeviceId())
    } catch {
      return ''
    }
  }

  const storedCuid = (): string => {
    try {
      return textOrEmpty(deps.storage()?.getItem(LOGIN_CUID_STORAGE_KEY))
    } catch {
      return ''
    }
  }

  /** The common properties of an event sent now. */
  const createTrackData = (): Record<string, string> => {
    if (cache.deviceId === '') cache.deviceId = readDeviceId()
    const user = deps.userInfo()
    const cuid = typeof user?.cuid === 'string' && user.cuid !== '' ? user.cuid : storedCuid()
    const data: Record<string, string> = {
      event_id: TRACK_EVENT_ID,
      event_name: TRACK_EVENT_NAME,
      lang: trackLang(deps.locale()),
      os: cache.os,
      os_version: cache.osVersion,
      app_version: cache.appVersion,
      '#device_id': cache.deviceId,
      cuid,
      puid: textOrEmpty(user?.puid),
      server_id: textOrEmpty(user?.server_id),
      player_id: textOrEmpty(user?.player_id),
    }
    // While the library is still settling a first start's device id it has none to give: leaving the
    // key out lets the library's own "#device_id" (first in every event) carry the settled one.
    if (data['#device_id'] === '') delete data['#device_id']
    return data
  }

  const send = (name: string, extras: TrackExtras = {}, callback?: () => void): void => {
    try {
      const properties: Record<string, unknown> = createTrackData()
      for (const [key, value] of Object.entries(extras)) {
        if (value === undefined || value === null) continue
        properties[key] = String(value)
      }
      deps.sdk.track(name, properties, undefined, callback)
    } catch (error) {
      console.warn('[FendralData] track failed', error)
    }
  }

  const runInit = async (): Promise<void> => {
    try {
      deps.sdk.setSuperProperties({ event_id: TRACK_EVENT_ID, event_name: TRACK_EVENT_NAME })
    } catch {
      // Each step stands alone.
    }
    try {
      const version = await deps.appVersion()
      cache.appVersion = typeof version === 'string' ? version : ''
    } catch {
      cache.appVersion = ''
    }
    try {
      const info = (await deps.osInfo()) as { os?: unknown; osVersion?: unknown } | null
      if (typeof info?.os === 'string') cache.os = info.os
      if (typeof info?.osVersion === 'string') cache.osVersion = info.osVersion
    } catch {
      // Empty texts stay.
    }
    cache.deviceId = readDeviceId()
  }

  try {
    deps.storage()?.removeItem(OBSOLETE_LOGIN_METHOD_KEY)
  } catch {
    // Ignored: the key only wastes space.
  }

  return {
    createTrackData,
    /** Sends one event with the common properties and `extras` as texts. */
    track: (name: string, extras?: TrackExtras) => send(name, extras),
    /** As `track`; resolves when the request has completed, or after `limitMs`. */
    trackAndWait(name: string, extras: TrackExtras | undefined, limitMs: number): Promise<void> {
      return new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, limitMs)
        send(name, extras, () => {
          clearTimeout(timer)
          resolve()
        })
      })
    },
    /** Prepares the common properties once per page; every caller waits for the same run. */
    initTrackCommonProps(): Promise<void> {
      initRun ??= runInit()
      return initRun
    },
    markTrackLoginMethod(method: LoginMethod): void {
      loginMethod = method === 'uid' ? 'uid' : 'fendral'
    },
    loginMethod: (): LoginMethod => loginMethod,
    /** Runs the callback, flushes the library, then waits, so that the last event can leave. */
    async flushTrackBeforeCriticalExit(callback?: () => unknown, waitMs = TRACK_FLUSH_BEFORE_EXIT_WAIT_MS): Promise<void> {
      try {
        await callback?.()
      } catch {
        // The exit goes on.
      }
      try {
        deps.sdk.flush()
      } catch {
        // The exit goes on.
      }
      if (waitMs > 0) await deps.sleep(waitMs)
    },
  }
}

export type TrackCore = ReturnType<typeof createTrackCore>
