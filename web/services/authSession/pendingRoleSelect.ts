// The role choice a browser login left open, stored so that another window
// (or the next start) can show it.

import { PENDING_ROLE_SELECT_KEY } from './keys'
import { readItem, removeItem, writeItem } from './storageItems'
import type { ForeignLoginInfo, ForeignServerOption, PendingRoleSelect } from './types'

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
