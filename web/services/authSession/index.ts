// Who is logged in, as every window of the program sees it: the token cookies,
// the session mirror of the external account, the cached account id, the
// stored role choice and the page store's user record; and the logout that
// clears all of it. Windows learn of logins and logouts from the bus events.
//
// The external account's access token is kept in this page's memory only,
// never in storage or logs: a reload loses it, and the next character switch
// runs the browser login again.

import { clearAuthTokens } from '../tokenRenewal'
import { emitLogout, sendPage } from './events'
import {
  AUTH_CUID_UPDATED_EVENT,
  LEGACY_USER_INFO_CACHE_STORAGE_KEY,
  LOGIN_CUID_STORAGE_KEY,
  PENDING_ROLE_SELECT_KEY,
  SDK_USER_INFO_KEY,
  SDK_USER_TOKEN_KEY,
} from './keys'
import { authState } from './state'
import { readItem, removeItem, writeItem } from './storageItems'
import type { BrowserAuthSession, BrowserAuthSessionInfo, ForeignLoginInfo, ForeignServerOption, PendingRoleSelect } from './types'

export { dispatchLoginOverlayOpen, emitLoginSuccess, emitLoginSuccessInPage, emitLogout } from './events'
export {
  AUTH_CUID_UPDATED_EVENT,
  AUTH_LOGIN_SUCCESS_EVENT,
  AUTH_LOGOUT_EVENT,
  LEGACY_USER_INFO_CACHE_STORAGE_KEY,
  LOGIN_CUID_STORAGE_KEY,
  LOGIN_OVERLAY_EVENT,
  PASS_LOGIN_OVERLAY_EVENT,
  PENDING_ROLE_SELECT_KEY,
  SDK_USER_INFO_KEY,
  SDK_USER_TOKEN_KEY,
} from './keys'
export { createLocalLoginStore } from './localLoginStore'
export { configureAuthSession, loginStore, resetAuthSession } from './state'
export type * from './types'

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

/** Mirrors the external account for later character switches; its access token stays in memory. */
export function fpersistBrowserAuthSession(session: BrowserAuthSession): void {
  const info: BrowserAuthSessionInfo = {
    cuid: session.cuid,
    puid: session.puid || session.cuid,
    userId: session.userId || session.cuid,
    userName: session.userName ?? '',
  }
  authState.heldAccessToken = session.accessToken ? { cuid: session.cuid, accessToken: session.accessToken } : null
  // A copy an earlier version may have written.
  removeItem(SDK_USER_TOKEN_KEY)
  writeItem(SDK_USER_INFO_KEY, JSON.stringify(info))
}

/**
 * The access token this page holds for the account, while the mirror, which
 * a logout in any window removes, still names that account.
 */
export function heldExternalAccessToken(cuid: string): string | null {
  if (authState.heldAccessToken === null || authState.heldAccessToken.cuid !== cuid) return null
  const mirror = fgetUserInfo()
  if (!mirror || mirror.cuid !== cuid) {
    authState.heldAccessToken = null
    return null
  }
  return authState.heldAccessToken.accessToken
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
  authState.heldAccessToken = null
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
  const store = authState.deps.store
  store.setSdkPlayerQuery(null)
  store.clearUserAndLoginInfo()
  store.resetServerClickSpend()
  emitLogout()
}
