// The session mirror of the external account, for later character switches.
// Its access token is held in this page's memory only: a reload loses it, and
// the next character switch runs the browser login again. Its four functions
// carry the `f` of the foreign edition's browser login, whose account it mirrors.

import { SDK_USER_INFO_KEY, SDK_USER_TOKEN_KEY } from './keys'
import { authState } from './state'
import { readItem, removeItem, writeItem } from './storageItems'
import type { BrowserAuthSession, BrowserAuthSessionInfo } from './types'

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
