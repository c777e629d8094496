// The login session's one state record: its collaborators (installed by the
// shell and tests) and the external account's access token, which is kept in
// this page's memory only, never in storage or logs.

import { emit } from '../../shell/bridge'
import { createLocalLoginStore } from './localLoginStore'
import type { AuthSessionDeps, LoginStore, SessionStorage } from './types'

export interface AuthSessionState {
  deps: AuthSessionDeps
  heldAccessToken: { cuid: string; accessToken: string } | null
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

export const authState: AuthSessionState = { deps: defaultDeps(), heldAccessToken: null }

/** Installs the page store, storage or event senders (the shell and tests); returns the previous set. */
export function configureAuthSession(overrides: Partial<AuthSessionDeps>): AuthSessionDeps {
  const previous = authState.deps
  authState.deps = { ...previous, ...overrides }
  return previous
}

/** Back to this window's own store, storage and bus; the held access token stays. */
export function resetAuthSession(): void {
  authState.deps = defaultDeps()
}

export function loginStore(): LoginStore {
  return authState.deps.store
}
