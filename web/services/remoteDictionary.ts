// Remote dictionaries: each window loads, for its current locale, a language
// file from the asset host announced by the service. Its "web" texts are
// merged over the built-in tables and its name groups become the asset-name
// maps. Loads are generations (the newest wins, older attempts and their
// retry timers die silently); failures retry with growing delays, except
// while this window's network monitor says the network is down.

import { reportAlert as reportAlertToService } from './alertReport'
import { diagnosticErrorCode, logDiagnostic as writeDiagnostic, type DiagnosticFields } from './diagnosticLog'
import { networkSnapshot, type NetworkStatus } from './networkMonitor'
import type { LogLevel } from './appLog'
import { replaceAssetNameDictionaries, type AssetNameDictionaries, assetNameDictionaries } from '../shell/assetNames'
import { selectRemoteWebTexts } from '../shell/dictionaryText'
import { i18n } from '../shell/i18n'
import { fetchTextWithin, isFetchableAddress } from '../shell/limitedFetch'
import { getDictHostLangKeyForLocale } from '../shell/locale'
import { hasOwn } from '../shell/messages'

export const DICTIONARY_RETRY_BASE_MS = 2000
export const DICTIONARY_RETRY_MAX_MS = 30000
export const DICT_HOST_FILE_NAME = 'dict_host.json'
export const DICT_HOST_PATH = '/app/json-host/'
export const DICTIONARY_ASSETS_HOST_STORAGE_KEY = 'appearance_dict_assets_host_v1'
/** A request that never answers would hold its load "in flight" for the window's life. */
export const DICTIONARY_FETCH_TIMEOUT_MS = 10_000
/** Size caps of the two files: a host that sends without end must not fill the page. */
export const DICT_HOST_MAX_BYTES = 64 * 1024
export const DICTIONARY_MAX_BYTES = 2 * 1024 * 1024

const DICTIONARY_MEMBERS = ['web', 'character', 'series', 'accessory', 'emote'] as const
const DEFERRING_STATUSES: ReadonlySet<NetworkStatus> = new Set(['offline', 'reconnecting', 'degraded'])

/** The part of the translation instance the loader uses. */
export interface DictionaryI18n {
  locale: { value: string }
  getLocaleMessage(locale: string): unknown
  mergeLocaleMessage(locale: string, message: Record<string, string>): void
}

export interface RemoteDictionaryDeps {
  i18n: DictionaryI18n
  fetch: typeof fetch
  storage(): Pick<Storage, 'getItem' | 'setItem'> | null
  networkStatus(): NetworkStatus
  reportAlert(key: string): void
  logDiagnostic(area: string, event: string, fields: DiagnosticFields, level?: LogLevel): unknown
  now(): number
  assetNames: AssetNameDictionaries
  fetchTimeoutMs: number
  /** Whether an announced address may be fetched (https; http on loopback in a local build). */
  fetchable(address: string): boolean
}

export interface RemoteDictionaryLoader {
  loadRemoteDictionary(locale?: string, options?: { force?: boolean }): Promise<void>
  setDictionaryAssetsHost(host: unknown): void
  getDictionaryAssetsHost(): string
  mergeRemoteDictionary(locale: string, webGroup: unknown): number
  loadMaintenanceNoticeDictionary(host: string, locale: string): Promise<boolean>
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** Trimmed, without trailing slashes. */
export function normalizeAssetsHost(host: unknown): string {
  return typeof host === 'string' ? host.trim().replace(/\/+$/, '') : ''
}

/** Delay before attempt n + 1 after attempt n failed: 2 s, 4 s, 8 s, 16 s, then 30 s. */
export function dictionaryRetryDelay(attempt: number): number {
  return Math.min(DICTIONARY_RETRY_BASE_MS * 2 ** Math.max(0, attempt - 1), DICTIONARY_RETRY_MAX_MS)
}

function withQuery(address: string, name: string, value: string): string {
  try {
    const url = new URL(address)
    url.searchParams.set(name, value)
    return url.toString()
  } catch {
    return `${address}${address.includes('?') ? '&' : '?'}${name}=${encodeURIComponent(value)}`
  }
}

function pageStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null
  } catch {
    return null
  }
}

function defaultDeps(): RemoteDictionaryDeps {
  return {
    i18n: i18n.global,
    fetch: (input, init) => globalThis.fetch(input, init),
    storage: pageStorage,
    // Read when asked: the monitor module may still be loading when this one is.
    networkStatus: () => networkSnapshot.status,
    reportAlert: reportAlertToService,
    logDiagnostic: writeDiagnostic,
    now: () => Date.now(),
    assetNames: assetNameDictionaries,
    fetchTimeoutMs: DICTIONARY_FETCH_TIMEOUT_MS,
    fetchable: (address) => isFetchableAddress(address),
  }
}

export function createRemoteDictionaryLoader(overrides: Partial<RemoteDictionaryDeps> = {}): RemoteDictionaryLoader {
  const deps: RemoteDictionaryDeps = { ...defaultDeps(), ...overrides }

  let currentHost = ''
  let cachedIndex: { host: string; urls: Map<string, string> } | null = null
  let generation = 0
  let loadedLocale: string | null = null
  let retryTimer: ReturnType<typeof setTimeout> | null = null
  let firstFailureLoggedGeneration = -1
  let inFlight: { locale: string; promise: Promise<void> } | null = null
  let maintenanceMode = false

  const deferring = () => DEFERRING_STATUSES.has(deps.networkStatus())

  const cancelRetry = () => {
    if (retryTimer !== null) clearTimeout(retryTimer)
    retryTimer = null
  }

  const fetchJson = async (address: string, what: string, maxBytes: number, shapeError: string): Promise<unknown> => {
    const reply = await fetchTextWithin((url, init) => deps.fetch(url, init), address, { timeoutMs: deps.fetchTimeoutMs, maxBytes, what })
    if (!reply.ok) throw new Error(`${what} HTTP ${reply.status}`)
    try {
      return JSON.parse(reply.text)
    } catch {
      throw new Error(shapeError)
    }
  }

  const fetchIndex = async (host: string): Promise<Map<string, string>> => {
    const normalized = normalizeAssetsHost(host)
    if (!normalized) throw new Error('assets_host not ready')
    if (cachedIndex?.host === normalized) return cachedIndex.urls
    const address = withQuery(`${normalized}${DICT_HOST_PATH}${DICT_HOST_FILE_NAME}`, 'v', String(deps.now()))
    if (!deps.fetchable(address)) throw new Error('assets_host not https')
    const body = await fetchJson(address, 'dict_host', DICT_HOST_MAX_BYTES, 'invalid dict_host.json')
    if (!isPlainObject(body)) throw new Error('invalid dict_host.json')
    if (!isPlainObject(body.url)) throw new Error('invalid dict_host.json url map')
    const urls = new Map<string, string>()
    for (const [lang, value] of Object.entries(body.url)) {
      const address = typeof value === 'string' ? value.trim() : ''
      if (address) urls.set(lang, address)
    }
    if (urls.size === 0) throw new Error('empty dict_host.json url map')
    cachedIndex = { host: normalized, urls }
    return urls
  }

  const dictionaryAddress = (urls: Map<string, string>, locale: string): string => {
    const key = getDictHostLangKeyForLocale(locale)
    const address = urls.get(key)?.trim()
    if (!address) throw new Error(`dict url missing for lang=${key}`)
    if (!deps.fetchable(address)) throw new Error(`dict url not https for lang=${key}`)
    return address
  }

  const fetchDictionary = async (address: string): Promise<Record<string, unknown>> => {
    const body = await fetchJson(address, 'dict', DICTIONARY_MAX_BYTES, 'invalid language dictionary shape')
    const usable =
      isPlainObject(body) &&
      DICTIONARY_MEMBERS.some((member) => hasOwn(body, member) && (body[member] === null || isPlainObject(body[member])))
    if (!usable) throw new Error('invalid language dictionary shape')
    return body as Record<string, unknown>
  }

  const mergeRemoteDictionary = (locale: string, webGroup: unknown): number => {
    if (!isPlainObject(webGroup)) return 0
    const current = deps.i18n.getLocaleMessage(locale)
    const { accepted, refused } = selectRemoteWebTexts(locale, isPlainObject(current) ? current : {}, webGroup)
    // A text that cannot render, or one that links another message, would throw
    // or loop while a page renders: the one we have stays.
    for (const { key, reason } of refused) {
      const why = reason === 'linked' ? 'links another message' : 'not a valid message'
      console.warn(`[i18n] remote text skipped: ${why} locale=${locale} key=${key}`)
    }
    const count = Object.keys(accepted).length
    if (count > 0) deps.i18n.mergeLocaleMessage(locale, accepted)
    return count
  }

  const scheduleRetry = (locale: string, attempt: number, loadGeneration: number) => {
    if (deferring()) return
    cancelRetry()
    const delay = dictionaryRetryDelay(attempt)
    console.warn(`[i18n] remote dictionary retry scheduled locale=${locale} attempt=${attempt} delayMs=${delay}`)
    retryTimer = setTimeout(() => {
      retryTimer = null
      if (loadGeneration === generation) void runAttempt(locale, attempt + 1, loadGeneration)
    }, delay)
  }

  const runAttempt = async (locale: string, attempt: number, loadGeneration: number): Promise<void> => {
    if (loadGeneration !== generation) return
    if (deferring()) return
    const host = getDictionaryAssetsHost()
    if (!host) {
      scheduleRetry(locale, attempt, loadGeneration)
      return
    }
    try {
      const urls = await fetchIndex(host)
      if (loadGeneration !== generation || maintenanceMode) return
      const dictionary = await fetchDictionary(dictionaryAddress(urls, locale))
      if (loadGeneration !== generation || maintenanceMode) return
      replaceAssetNameDictionaries(dictionary, deps.assetNames)
      if (isPlainObject(dictionary.web)) mergeRemoteDictionary(locale, dictionary.web)
    } catch (error) {
      if (loadGeneration !== generation || maintenanceMode) return
      console.warn(`[i18n] remote dictionary load failed locale=${locale} attempt=${attempt}`, error)
      deps.reportAlert('config:remote_dictionary_load_failed')
      if (firstFailureLoggedGeneration !== loadGeneration) {
        firstFailureLoggedGeneration = loadGeneration
        void deps.logDiagnostic(
          'CONFIG',
          'dictionary_load_failed',
          { locale, attempt, reason_code: diagnosticErrorCode(error), fallback: 'existing_dictionary' },
          'warn',
        )
      }
      scheduleRetry(locale, attempt, loadGeneration)
      return
    }
    cancelRetry()
    loadedLocale = locale
    if (attempt > 1) {
      console.warn(`[i18n] remote dictionary load recovered locale=${locale} attempt=${attempt}`)
      void deps.logDiagnostic('CONFIG', 'dictionary_recovered', { locale, attempts: attempt })
    }
  }

  const loadRemoteDictionary = (locale?: string, options: { force?: boolean } = {}): Promise<void> => {
    if (maintenanceMode) return Promise.resolve()
    const target = locale ?? deps.i18n.locale.value
    if (!options.force && target === loadedLocale) return Promise.resolve()
    if (inFlight?.locale === target) return inFlight.promise
    generation += 1
    loadedLocale = null
    cancelRetry()
    const record = { locale: target, promise: Promise.resolve() }
    record.promise = runAttempt(target, 1, generation).finally(() => {
      if (inFlight === record) inFlight = null
    })
    inFlight = record
    return record.promise
  }

  function getDictionaryAssetsHost(): string {
    let stored = ''
    try {
      stored = normalizeAssetsHost(deps.storage()?.getItem(DICTIONARY_ASSETS_HOST_STORAGE_KEY))
    } catch {
      stored = ''
    }
    if (stored && stored !== currentHost) currentHost = stored
    return currentHost
  }

  const setDictionaryAssetsHost = (host: unknown) => {
    const normalized = normalizeAssetsHost(host)
    if (!normalized) return
    try {
      deps.storage()?.setItem(DICTIONARY_ASSETS_HOST_STORAGE_KEY, normalized)
    } catch {
      // Other windows then learn the host only from their own activity requests.
    }
    const previous = currentHost
    currentHost = normalized
    if (normalized === previous) return
    cachedIndex = null
    generation += 1
    inFlight = null
    void loadRemoteDictionary(undefined, { force: true })
  }

  const loadMaintenanceNoticeDictionary = async (host: string, locale: string): Promise<boolean> => {
    maintenanceMode = true
    cancelRetry()
    generation += 1
    const ownGeneration = generation
    const urls = await fetchIndex(host)
    const dictionary = await fetchDictionary(dictionaryAddress(urls, locale))
    if (ownGeneration !== generation || !isPlainObject(dictionary.web)) return false
    mergeRemoteDictionary(locale, dictionary.web)
    return true
  }

  return {
    loadRemoteDictionary,
    setDictionaryAssetsHost,
    getDictionaryAssetsHost,
    mergeRemoteDictionary,
    loadMaintenanceNoticeDictionary,
  }
}

let pageLoader: RemoteDictionaryLoader | null = null

// Made on first use, so that importing this module starts nothing.
function loader(): RemoteDictionaryLoader {
  pageLoader ??= createRemoteDictionaryLoader()
  return pageLoader
}

/** Loads and applies the dictionary of `locale` (default: the current one); resolves after the first attempt. */
export function loadRemoteDictionary(locale?: string, options?: { force?: boolean }): Promise<void> {
  return loader().loadRemoteDictionary(locale, options)
}

/** Stores the asset host for every window; a new host restarts this window's load. */
export function setDictionaryAssetsHost(host: unknown): void {
  loader().setDictionaryAssetsHost(host)
}

/** The asset host ("" when unknown), refreshed from storage. */
export function getDictionaryAssetsHost(): string {
  return loader().getDictionaryAssetsHost()
}

/** Merges a "web" group into a locale's texts; returns how many keys were taken. */
export function mergeRemoteDictionary(locale: string, webGroup: unknown): number {
  return loader().mergeRemoteDictionary(locale, webGroup)
}

/** Loads only the "web" texts for the maintenance notice; ends normal loads in this window for good. */
export function loadMaintenanceNoticeDictionary(host: string, locale: string): Promise<boolean> {
  return loader().loadMaintenanceNoticeDictionary(host, locale)
}
