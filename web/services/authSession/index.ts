// Who is logged in, as every window of the program sees it: the token cookies,
// the session mirror of the external account, the cached account id, the
// stored role choice and the page store's user record; and the logout that
// clears all of it. Windows learn of logins and logouts from the bus events.
//
// The external account's access token is kept in this page's memory only,
// never in storage or logs: a reload loses it, and the next character switch
// runs the browser login again.

import { reactive } from 'vue'
import { emit } from '../../shell/bridge'
import { AUTH_LOGIN_SUCCESS_EVENT, AUTH_LOGOUT_EVENT, LOGIN_OVERLAY_EVENT } from '../../shell/modalBridge'
import { clearAuthTokens } from '../tokenRenewal'

export const LOGIN_CUID_STORAGE_KEY = 'nolumoxle-login-cuid'
export const LEGACY_USER_INFO_CACHE_STORAGE_KEY = 'nolumoxle-user-info-cache'
export const PENDING_ROLE_SELECT_KEY = 'overseas-pending-role-select'
export const SDK_USER_TOKEN_KEY = '__FzSDK_USER_TOKEN__'
export const SDK_USER_INFO_KEY = '__FzSDK_USER_INFO__'

export { AUTH_LOGIN_SUCCESS_EVENT, AUTH_LOGOUT_EVENT, LOGIN_OVERLAY_EVENT }
export const AUTH_CUID_UPDATED_EVENT = 'plim-auth-cuid-updated'
export const PASS_LOGIN_OVERLAY_EVENT = 'plim-pass-login-overlay'

/** The user record of GET api/frontend/user/me (fields the services read; the rest passes through). */
export interface UserInfo {
  id?: number
  cuid?: string
  puid?: string
  nickname?: string
  server_id?: string
  player_id?: string
  room_no?: string
  total_click_count?: number | string
  total_click_consume?: number | string
  [field: string]: unknown
}

export interface PlayerItem {
  playerId: number
  playerName: string
  serverId: string
}

export interface PlayerQueryResult {
  cuid?: string
  channelId?: number
  items?: PlayerItem[]
  [field: string]: unknown
}

/** The external account in the form the login request needs. */
export interface ForeignLoginInfo {
  cuid: string
  puid: string
  channelId: number
  userId: string
  userName: string
  accessToken: string
}

export interface ForeignRoleOption {
  id: string
  name: string
  server_id: string
  role_id: string
}

export interface ForeignServerOption {
  serverId: string
  name: string
  roles: ForeignRoleOption[]
}

export interface PendingRoleSelect {
  servers: ForeignServerOption[]
  loginInfo: ForeignLoginInfo
}

/** What the login service needs of the window's page store. */
export interface LoginStore {
  readonly userInfo: UserInfo | null
  readonly sdkPlayerQuery: PlayerQueryResult | null
  updateUserInfo(record: UserInfo): void
  setSdkPlayerQuery(value: PlayerQueryResult | null): void
  resetServerClickSpend(): void
  /** Sets userInfo and loginInfo to null in one change. */
  clearUserAndLoginInfo(): void
}

function toCount(value: unknown): number {
  const number = typeof value === 'number' ? value : Number(value)
  return Number.isFinite(number) ? number : 0
}

/** A store of this window alone, used until the page store is installed. */
export function createLocalLoginStore(): LoginStore & { loginInfo: unknown; serverClickSpend: number } {
  const state = reactive({
    userInfo: null as UserInfo | null,
    loginInfo: null as unknown,
    sdkPlayerQuery: null as PlayerQueryResult | null,
    serverClickSpend: 0,
  })
  return {
    get userInfo() {
      return state.userInfo
    },
    get loginInfo() {
      return state.loginInfo
    },
    get sdkPlayerQuery() {
      return state.sdkPlayerQuery
    },
    get serverClickSpend() {
      return state.serverClickSpend
    },
    updateUserInfo(record) {
      state.userInfo = {
        ...record,
        total_click_count: toCount(record.total_click_count),
        total_click_consume: toCount(record.total_click_consume),
      }
      state.serverClickSpend = 0
    },
    setSdkPlayerQuery(value) {
      state.sdkPlayerQuery = value
    },
    resetServerClickSpend() {
      state.serverClickSpend = 0
    },
    clearUserAndLoginInfo() {
      Object.assign(state, { userInfo: null, loginInfo: null })
    },
  }
}

type SessionStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>

export interface AuthSessionDeps {
  store: LoginStore
  storage(): SessionStorage | null
  /** A bus event to every window; not waited for. */
  emitBus(event: string, payload?: unknown): Promise<void>
  /** An event of the current page only. */
  dispatchPageEvent(name: string, detail?: unknown): void
}

function pageStorage(): SessionStorage | null {
  try {
    return globalThis.localStorage ?? null
  } catch {
    return null
  }
}

function defaultDeps(): AuthSessionDeps {
  return {
    store: createLocalLoginStore(),
    storage: pageStorage,
    emitBus: (event, payload) => emit(event, payload),
    dispatchPageEvent: (name, detail) => {
      if (typeof window === 'undefined') return
      window.dispatchEvent(detail === undefined ? new CustomEvent(name) : new CustomEvent(name, { detail }))
    },
  }
}

let deps: AuthSessionDeps = defaultDeps()

/** Installs the page store, storage or event senders (the shell and tests); returns the previous set. */
export function configureAuthSession(overrides: Partial<AuthSessionDeps>): AuthSessionDeps {
  const previous = deps
  deps = { ...deps, ...overrides }
  return previous
}

/** Back to this window's own store, storage and bus. */
export function resetAuthSession(): void {
  deps = defaultDeps()
}

export function loginStore(): LoginStore {
  return deps.store
}

function readItem(key: string): string | null {
  try {
    return deps.storage()?.getItem(key) ?? null
  } catch {
    return null
  }
}

function writeItem(key: string, value: string): void {
  try {
    deps.storage()?.setItem(key, value)
  } catch {
    // A full or refused storage loses this copy; the login itself goes on.
  }
}

function removeItem(key: string): void {
  try {
    deps.storage()?.removeItem(key)
  } catch {
    // Nothing stored can be read either.
  }
}

function sendBus(event: string, payload?: unknown): void {
  try {
    deps.emitBus(event, payload).catch((error: unknown) => console.warn(`[auth] ${event} not sent`, error))
  } catch (error) {
    console.warn(`[auth] ${event} not sent`, error)
  }
}

function sendPage(name: string, detail?: unknown): void {
  try {
    deps.dispatchPageEvent(name, detail)
  } catch (error) {
    console.warn(`[auth] ${name} listener failed`, error)
  }
}

/** The page event first, then the bus event to every window. */
export function emitLoginSuccess(): void {
  sendPage(AUTH_LOGIN_SUCCESS_EVENT)
  sendBus(AUTH_LOGIN_SUCCESS_EVENT)
}

export function emitLogout(): void {
  sendPage(AUTH_LOGOUT_EVENT)
  sendBus(AUTH_LOGOUT_EVENT)
}

export function emitLoginSuccessInPage(): void {
  sendPage(AUTH_LOGIN_SUCCESS_EVENT)
}

/** open true keeps the login window for a dialog; false lets it close. */
export function dispatchLoginOverlayOpen(open: boolean): void {
  sendPage(PASS_LOGIN_OVERLAY_EVENT, { open })
  sendBus(LOGIN_OVERLAY_EVENT, { open })
}

// ---- cached account id ----

export function clearLegacyUserInfoCache(): void {
  removeItem(LEGACY_USER_INFO_CACHE_STORAGE_KEY)
}

export function readLoginCuidFromCache(): string | null {
  const value = readItem(LOGIN_CUID_STORAGE_KEY)
  return value ? value : null
}

export function persistLoginCuid(cuid: string): void {
  writeItem(LOGIN_CUID_STORAGE_KEY, cuid)
  clearLegacyUserInfoCache()
  sendPage(AUTH_CUID_UPDATED_EVENT, { cuid })
}

/** Removes the cached account id alone; a stored role choice stays. */
export function forgetLoginCuid(): void {
  removeItem(LOGIN_CUID_STORAGE_KEY)
  clearLegacyUserInfoCache()
  sendPage(AUTH_CUID_UPDATED_EVENT, { cuid: null })
}

export function clearLoginCuidCache(): void {
  forgetLoginCuid()
  clearPendingOverseasRoleSelect()
}

// ---- session mirror of the external account ----

export interface BrowserAuthSession {
  accessToken?: string
  cuid: string
  puid?: string
  userId?: string
  userName?: string
}

export interface BrowserAuthSessionInfo {
  cuid: string
  puid: string
  userId: string
  userName: string
}

let heldAccessToken: { cuid: string; accessToken: string } | null = null

/** Mirrors the external account for later character switches; its access token stays in memory. */
export function fpersistBrowserAuthSession(session: BrowserAuthSession): void {
  const info: BrowserAuthSessionInfo = {
    cuid: session.cuid,
    puid: session.puid || session.cuid,
    userId: session.userId || session.cuid,
    userName: session.userName ?? '',
  }
  heldAccessToken = session.accessToken ? { cuid: session.cuid, accessToken: session.accessToken } : null
  // A copy an earlier version may have written.
  removeItem(SDK_USER_TOKEN_KEY)
  writeItem(SDK_USER_INFO_KEY, JSON.stringify(info))
}

/**
 * The access token this page holds for the account, while the mirror, which
 * a logout in any window removes, still names that account.
 */
export function heldExternalAccessToken(cuid: string): string | null {
  if (heldAccessToken === null || heldAccessToken.cuid !== cuid) return null
  const mirror = fgetUserInfo()
  if (!mirror || mirror.cuid !== cuid) {
    heldAccessToken = null
    return null
  }
  return heldAccessToken.accessToken
}

export function fgetUserToken(): string | false {
  const mirror = fgetUserInfo()
  return (mirror && heldExternalAccessToken(mirror.cuid)) || false
}

export function fgetUserInfo(): BrowserAuthSessionInfo | false {
  const text = readItem(SDK_USER_INFO_KEY)
  if (!text) return false
  try {
    const info = JSON.parse(text) as unknown
    return typeof info === 'object' && info !== null ? (info as BrowserAuthSessionInfo) : false
  } catch {
    return false
  }
}

export function fclearUserInfo(): void {
  heldAccessToken = null
  removeItem(SDK_USER_TOKEN_KEY)
  removeItem(SDK_USER_INFO_KEY)
}

// ---- stored role choice ----

/** Stores the choice without the access token; the window that confirms it gets the token from memory. */
export function stashPendingOverseasRoleSelect(pending: PendingRoleSelect): void {
  const loginInfo = { ...pending.loginInfo, accessToken: '' }
  writeItem(PENDING_ROLE_SELECT_KEY, JSON.stringify({ servers: pending.servers, loginInfo }))
}

/** The stored role choice; a record without servers or login info is removed, unparsable text kept. */
export function readPendingPayload(): PendingRoleSelect | null {
  const text = readItem(PENDING_ROLE_SELECT_KEY)
  if (!text) return null
  let parsed: unknown
  try {
    parsed = JSON.parse(text)
  } catch {
    return null
  }
  const record = typeof parsed === 'object' && parsed !== null ? (parsed as Record<string, unknown>) : null
  const servers = record?.servers
  const loginInfo = record?.loginInfo
  if (!Array.isArray(servers) || servers.length === 0 || typeof loginInfo !== 'object' || loginInfo === null) {
    removeItem(PENDING_ROLE_SELECT_KEY)
    return null
  }
  return { servers: servers as ForeignServerOption[], loginInfo: loginInfo as ForeignLoginInfo }
}

export function hasPendingOverseasRoleSelect(): boolean {
  return readPendingPayload() !== null
}

export function clearPendingOverseasRoleSelect(): void {
  removeItem(PENDING_ROLE_SELECT_KEY)
}

// ---- logout ----

/** Clears every trace of the login in this window and tells every window. */
export function logoutAccount(): void {
  clearAuthTokens()
  fclearUserInfo()
  clearLoginCuidCache()
  const store = deps.store
  store.setSdkPlayerQuery(null)
  store.clearUserAndLoginInfo()
  store.resetServerClickSpend()
  emitLogout()
}
