// The browser login of the global edition. The login page opens in the
// system browser with a fresh random state that is remembered for 15 minutes;
// the page answers with a "nolu-buddy" link, which the system hands to the
// program. The link is parsed, its state checked against the remembered one,
// and each state completes at most once. The window that starts the login
// stores the state; the main window, which alone listens for links, checks it;
// both share local storage.

import { getBridge, type Bridge, type UnlistenFn } from '../shell/bridge'
import { i18n } from '../shell/i18n'
import { getSdkLangForLocale } from '../shell/locale'

export { getSdkLangForLocale, SDK_LANG_ALIASES, SDK_LANG_BY_LOCALE } from '../shell/locale'

export const PENDING_STATE_KEY = 'overseas-oauth-pending-state'
export const PENDING_AT_KEY = 'overseas-oauth-pending-at'
export const DONE_KEY_PREFIX = 'overseas-oauth-done-'
export const PENDING_TTL_MS = 900_000
export const DEEP_LINK_EVENT = 'deep-link://new-url'
export const INVALID_STATE_MESSAGE = '海外登录回调 state 无效或已过期'

const DEFAULT_SCHEME = 'nolu-buddy'
const SCHEME_SETTING: string = DEFAULT_SCHEME
const PAGE_URL_SETTING: string = __NOLU_SERVICE_ENDPOINTS__.foreignAuthPageUrl ?? ''

export function getOverseasAuthScheme(setting: string = SCHEME_SETTING): string {
  const scheme = setting.trim().toLowerCase()
  return scheme === '' ? DEFAULT_SCHEME : scheme
}

export function getOverseasAuthPageUrl(): string {
  return PAGE_URL_SETTING.trim()
}

/** The parsed answer of the external login page. */
export interface OverseasAuthCallback {
  state: string
  accessToken: string
  cuid: string
  puid: string
  userId: string
  userName: string
  code?: string
}

type StateStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>

export interface ForeignAuthDeps {
  bridge(): Bridge
  storage(): StateStorage | null
  now(): number
  locale(): string
  pageUrl(): string
  scheme(): string
  randomState(): string
}

/** A version-4 UUID from the cryptographic source, without hyphens. */
export function randomState(): string {
  const bytes = new Uint8Array(16)
  globalThis.crypto.getRandomValues(bytes)
  bytes[6] = (bytes[6]! & 0x0f) | 0x40
  bytes[8] = (bytes[8]! & 0x3f) | 0x80
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')
}

function pageStorage(): StateStorage | null {
  // Reading the property itself throws where storage is refused.
  return globalThis.localStorage ?? null
}

function defaultDeps(): ForeignAuthDeps {
  return {
    bridge: getBridge,
    storage: pageStorage,
    now: () => Date.now(),
    locale: () => String(i18n.global.locale.value),
    pageUrl: getOverseasAuthPageUrl,
    scheme: () => getOverseasAuthScheme(),
    randomState,
  }
}

export interface ForeignAuthHandlers {
  onSuccess(callback: OverseasAuthCallback): Promise<unknown> | unknown
  onError?(error: unknown): void
}

export interface ForeignAuth {
  startOverseasBrowserLogin(options?: { lang?: string }): Promise<{ state: string }>
  parseOverseasAuthCallback(text: string): OverseasAuthCallback | undefined
  bindOverseasAuthDeepLink(handlers: ForeignAuthHandlers): Promise<UnlistenFn>
  readPendingState(): string | undefined
  rememberPendingState(state: string): void
  clearPendingState(): void
  assertPendingStateMatches(state: string): boolean
  resolveOverseasAuthPageLang(locale?: string): string
  /** Handles one delivered list of links, in order (exposed for tests). */
  handleRawUrls(urls: unknown): Promise<void>
}

/** The login page's `lang` for a locale; the current interface locale when none is passed. */
function pageLang(locale: string): string {
  const trimmed = locale.trim()
  return trimmed === '' ? 'en' : getSdkLangForLocale(trimmed)
}

export function parseCallbackLink(text: string, scheme: string): OverseasAuthCallback | undefined {
  let url: URL
  try {
    url = new URL(text)
  } catch {
    return undefined
  }
  if (url.protocol.slice(0, -1).toLowerCase() !== scheme) return undefined
  let host = url.host
  let pathname = url.pathname
  // Older engines keep "//host/path" of a custom scheme as the path.
  if (host === '' && pathname.startsWith('//')) {
    const rest = pathname.slice(2)
    const slash = rest.indexOf('/')
    host = slash === -1 ? rest : rest.slice(0, slash)
    pathname = slash === -1 ? '' : rest.slice(slash)
  }
  const path = `${host}${pathname}`.replace(/\/+$/, '')
  if (host !== 'auth' && !path.includes('auth/callback')) return undefined
  const value = (name: string) => (url.searchParams.get(name) ?? '').trim()
  const state = value('state')
  if (state === '') return undefined
  const accessToken = value('access_token') || value('token')
  const code = value('code')
  if (accessToken === '' && code === '') return undefined
  const cuid = value('cuid')
  const callback: OverseasAuthCallback = {
    state,
    accessToken,
    cuid,
    puid: value('puid') || cuid,
    userId: value('userId') || value('user_id') || cuid,
    userName: value('userName') || value('user_name'),
  }
  if (code !== '') callback.code = code
  return callback
}

export function createForeignAuth(overrides: Partial<ForeignAuthDeps> = {}): ForeignAuth {
  const deps: ForeignAuthDeps = { ...defaultDeps(), ...overrides }
  let bound = false
  let handlers: ForeignAuthHandlers | null = null
  let stopListening: UnlistenFn | null = null

  // Each throws when storage itself fails; the callers decide what that means.
  const storage = (): StateStorage => {
    const store = deps.storage()
    if (!store) throw new Error('local storage unavailable')
    return store
  }

  const clearPendingState = () => {
    try {
      const store = storage()
      store.removeItem(PENDING_STATE_KEY)
      store.removeItem(PENDING_AT_KEY)
    } catch {
      // Nothing pending can be read either.
    }
  }

  // Throws when storage itself fails; an expired or unreadable start time clears the state.
  const pendingStateOrThrow = (): string | undefined => {
    const store = storage()
    const state = store.getItem(PENDING_STATE_KEY)
    const at = store.getItem(PENDING_AT_KEY)
    if (!state || !at) return undefined
    const startedAt = Number(at)
    if (!Number.isFinite(startedAt) || deps.now() - startedAt > PENDING_TTL_MS) {
      clearPendingState()
      return undefined
    }
    return state
  }

  const readPendingState = (): string | undefined => {
    try {
      return pendingStateOrThrow()
    } catch {
      return undefined
    }
  }

  const rememberPendingState = (state: string) => {
    try {
      const store = storage()
      store.setItem(PENDING_STATE_KEY, state)
      store.setItem(PENDING_AT_KEY, String(deps.now()))
    } catch {
      // The browser still opens; its answer will not be accepted.
    }
  }

  const assertPendingStateMatches = (state: string) => {
    const pending = readPendingState()
    return pending !== undefined && pending === state
  }

  const resolveOverseasAuthPageLang = (locale?: string) => pageLang(locale ?? deps.locale())

  const parseOverseasAuthCallback = (text: string) => parseCallbackLink(text, deps.scheme())

  const reportError = (error: unknown) => {
    try {
      handlers?.onError?.(error)
    } catch (failure) {
      console.error('[overseas-auth] error handler failed:', failure)
    }
  }

  const complete = async (callback: OverseasAuthCallback) => {
    const onSuccess = handlers?.onSuccess
    if (!onSuccess) return
    try {
      await onSuccess(callback)
    } catch (error) {
      reportError(error)
    }
  }

  const handleOne = async (raw: unknown) => {
    if (typeof raw !== 'string') return
    const callback = parseOverseasAuthCallback(raw)
    if (!callback) return
    let matches = false
    let storageFailed = false
    try {
      const store = storage()
      // A repeat of an accepted callback is dropped without a word.
      if (store.getItem(`${DONE_KEY_PREFIX}${callback.state}`) !== null) return
      matches = pendingStateOrThrow() === callback.state
      if (matches) store.setItem(`${DONE_KEY_PREFIX}${callback.state}`, '1')
    } catch {
      storageFailed = true
    }
    if (storageFailed) {
      // Without working storage only a state that still reads as pending completes, unmarked.
      if (!assertPendingStateMatches(callback.state)) return
    } else if (!matches) {
      reportError(new Error(INVALID_STATE_MESSAGE))
      return
    }
    clearPendingState()
    await complete(callback)
  }

  const handleRawUrls = async (urls: unknown) => {
    if (!Array.isArray(urls)) return
    for (const raw of urls) await handleOne(raw)
  }

  return {
    async startOverseasBrowserLogin(options = {}) {
      const address = deps.pageUrl()
      if (address === '') throw new Error('overseas login: the login page address (foreignAuthPageUrl) is not set')
      const state = deps.randomState()
      const url = new URL(address.replace(/\/index\.html?$/i, '/'))
      url.searchParams.set('state', state)
      url.searchParams.set('scheme', deps.scheme())
      url.searchParams.set('lang', resolveOverseasAuthPageLang(options.lang))
      rememberPendingState(state)
      await deps.bridge().invoke('plugin:opener|open_url', { url: url.toString() })
      return { state }
    },
    parseOverseasAuthCallback,
    async bindOverseasAuthDeepLink(next) {
      handlers = { onSuccess: next.onSuccess, onError: next.onError }
      if (bound) return () => {}
      bound = true
      const bridge = deps.bridge()
      // Listening starts before anything is awaited: a link handed over while
      // the start links are read is delivered, not lost.
      const listening = bridge.listen<unknown>(DEEP_LINK_EVENT, (event) => void handleRawUrls(event.payload))
      // Its failure is met below; until then it is no unhandled rejection.
      listening.catch(() => {})
      try {
        const current = await bridge.invoke<unknown>('plugin:deep-link|get_current')
        if (Array.isArray(current) && current.length > 0) void handleRawUrls(current)
      } catch (error) {
        console.warn('[overseas-auth] getCurrent failed:', error)
      }
      try {
        stopListening = await listening
      } catch (error) {
        console.warn('[overseas-auth] onOpenUrl failed:', error)
        bound = false
        throw error
      }
      return () => {
        stopListening?.()
        stopListening = null
        bound = false
        handlers = null
      }
    },
    readPendingState,
    rememberPendingState,
    clearPendingState,
    assertPendingStateMatches,
    resolveOverseasAuthPageLang,
    handleRawUrls,
  }
}

const pageAuth = createForeignAuth()

export const startOverseasBrowserLogin = (options?: { lang?: string }) => pageAuth.startOverseasBrowserLogin(options)
export const parseOverseasAuthCallback = (text: string) => pageAuth.parseOverseasAuthCallback(text)
export const bindOverseasAuthDeepLink = (handlers: ForeignAuthHandlers) => pageAuth.bindOverseasAuthDeepLink(handlers)
export const readPendingState = () => pageAuth.readPendingState()
export const rememberPendingState = (state: string) => pageAuth.rememberPendingState(state)
export const clearPendingState = () => pageAuth.clearPendingState()
export const assertPendingStateMatches = (state: string) => pageAuth.assertPendingStateMatches(state)
export const resolveOverseasAuthPageLang = (locale?: string) => pageAuth.resolveOverseasAuthPageLang(locale)
