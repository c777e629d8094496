// The session's storage reads and writes: a storage that is missing, full or
// refuses access costs the stored copy, never the login.

import { authState } from './state'

export function readItem(key: string): string | null {
  try {
    return authState.deps.storage()?.getItem(key) ?? null
  } catch {
    return null
  }
}

export function writeItem(key: string, value: string): void {
  try {
    authState.deps.storage()?.setItem(key, value)
  } catch {
    // A full or refused storage loses this copy; the login itself goes on.
  }
}

export function removeItem(key: string): void {
  try {
    authState.deps.storage()?.removeItem(key)
  } catch {
    // Nothing stored can be read either.
  }
}
