// The library's settings: the defaults that `init` lays the caller's record
// over, and the shapes of the records the library keeps.

import type { FendralDataConfig } from './fendraldata.esm.min'

export const LIB_VERSION = '3.0.0-alpha.4'
export const MASTER_INSTANCE_NAME = 'fendraldata'
export const MAX_REFERRER_STRING_LENGTH = 200
/** Event names, property keys and super-property keys: a letter, then up to 49 letters, digits or underscores. */
export const KEY_NAME_MATCH_REGEX = /^[a-zA-Z][a-zA-Z0-9_]{0,49}$/
export const PAGE_SHOW_EVENT = 'fa_page_show'
export const PAGE_HIDE_EVENT = 'fa_page_hide'
export const PAGE_VIEW_EVENT = 'fa_pageview'
/** Where an earlier analytics library kept its cross-domain record in the same storage. */
export const DEFAULT_LEGACY_STORAGE_KEY = 'fdjs_sdk_cross'

export type { AutoTrackConfig, BatchOptions, FendralDataConfig, Properties, SecretKey, TrackCallback } from './fendraldata.esm.min'

export const DEFAULT_CONFIG = {
  _name: MASTER_INSTANCE_NAME,
  appId: '',
  send_method: 'image' as string,
  persistence: 'localStorage' as string,
  persistencePrefix: 'FendralDataJSSDK',
  persistenceEnabled: true,
  crossSubDomain: true,
  maxReferrerStringLength: MAX_REFERRER_STRING_LENGTH,
  showLog: true as boolean | string,
  dataSendTimeout: 3000,
  useAppTrack: false,
  strict: false,
  tryCount: 3,
  enableCalibrationTime: false,
  imgUseCrossorigin: false,
  disablePresetProperties: [] as string[],
  disableEventList: [] as string[],
}

/** The configuration after `init`: defaults filled in. */
export type Config = FendralDataConfig & typeof DEFAULT_CONFIG

/** The persisted identity and standing properties of one storage name. */
export interface PersistedState {
  distinct_id?: string
  device_id?: string
  account_id?: string
  super_properties?: Record<string, unknown>
  event_timers?: Record<string, number>
  enable_tracking?: boolean
  opt_tracking?: boolean
}

export type EventType =
  | 'track'
  | 'track_update'
  | 'track_overwrite'
  | 'user_set'
  | 'user_setOnce'
  | 'user_unset'
  | 'user_add'
  | 'user_append'
  | 'user_uniq_append'
  | 'user_del'

export const EVENT_TYPES: readonly EventType[] = ['track', 'track_update', 'track_overwrite']

/** Modes that send to the debug endpoint. */
export function isDebugMode(mode: unknown): mode is 'debug' | 'debug_only' {
  return mode === 'debug' || mode === 'debug_only'
}
