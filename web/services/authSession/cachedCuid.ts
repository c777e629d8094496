// The account id this program last logged in with, cached for the next start;
// a change is told to this page so its views follow.

import { sendPage } from './events'
import { AUTH_CUID_UPDATED_EVENT, LEGACY_USER_INFO_CACHE_STORAGE_KEY, LOGIN_CUID_STORAGE_KEY } from './keys'
import { clearPendingOverseasRoleSelect } from './pendingRoleSelect'
import { readItem, removeItem, writeItem } from './storageItems'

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
