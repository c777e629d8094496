// The channel through the page's life: a login (once the token and the user
// are there) connects and restores, a logout drops the socket but keeps the
// last-room record, the page going away drops it for good, and the network
// coming back restores or reconnects. `bindLifecycle` registers the page
// and bus listeners and returns the channel's dispose.

import type { UnlistenFn } from '../../shell/bridge'
import { loggedIn, ownId, sleep, type RoomChannel } from './channel'
import { stopClickReports } from './clickReports'
import { dropSocket, teardownSocket } from './connection'
import { resetRoomState } from './leave'
import { cancelBackoff, scheduleReconnect } from './reconnection'
import { connectAndRestore } from './restore'

export const LOGIN_WAIT_POLL_MS = 50
export const LOGIN_WAIT_MS = 10_000
export const AUTH_LOGIN_SUCCESS_EVENT = 'plim-auth-login-success'
export const AUTH_LOGOUT_EVENT = 'plim-auth-logout'

export function onLogout(channel: RoomChannel): void {
  channel.connectionGeneration += 1
  cancelBackoff(channel)
  channel.attempts = 0
  channel.outageStart = null
  stopClickReports(channel)
  teardownSocket(channel, 'logout')
  resetRoomState(channel, { retainPersistedRoom: true })
}

/** Waits up to 10 s for the token and the user record, then connects; one wait at a time. */
export function onLoginSuccess(channel: RoomChannel): void {
  const deps = channel.deps
  if (channel.loginWait || channel.disposed) return
  channel.loginWait = (async () => {
    const end = deps.now() + LOGIN_WAIT_MS
    while (!(deps.token() !== '' && loggedIn(channel) && ownId(channel) > 0)) {
      if (deps.now() >= end || channel.disposed) return
      await sleep(LOGIN_WAIT_POLL_MS)
    }
    await connectAndRestore(channel, 'login')
  })().finally(() => (channel.loginWait = null))
}

export function onPageHide(channel: RoomChannel): void {
  channel.suppressed = true
  channel.pageHidden = true
  channel.connectionGeneration += 1
  cancelBackoff(channel)
  channel.attempts = 0
  channel.outageStart = null
  channel.pending?.reject(new Error('pagehide'))
  stopClickReports(channel)
  dropSocket(channel)
}

export async function resumeAfterNetworkOnline(channel: RoomChannel): Promise<void> {
  if (!loggedIn(channel) || channel.deps.token() === '') return
  if (channel.connected.value) await connectAndRestore(channel, 'network-online')
  else await scheduleReconnect(channel, 'network-online')
}

/** Listens for the page hiding, logins and logouts; `release` runs first thing after the listeners are gone. */
export function bindLifecycle(channel: RoomChannel, release: () => void): () => void {
  const deps = channel.deps
  const hide = () => onPageHide(channel)
  const login = () => onLoginSuccess(channel)
  const logout = () => onLogout(channel)
  const page = deps.page()
  page.addEventListener('pagehide', hide)
  page.addEventListener(AUTH_LOGIN_SUCCESS_EVENT, login)
  page.addEventListener(AUTH_LOGOUT_EVENT, logout)
  const busListeners: UnlistenFn[] = []
  const keep = (registration: Promise<UnlistenFn>) =>
    registration.then(
      (unlisten) => (channel.disposed ? unlisten() : busListeners.push(unlisten)),
      (error: unknown) => console.warn('[ROOM-SIO] listener failed', error),
    )
  keep(deps.listenLoginSuccess(login))
  keep(deps.listenLogout(logout))

  return function dispose(): void {
    channel.disposed = true
    channel.connectionGeneration += 1
    cancelBackoff(channel)
    channel.attempts = 0
    channel.outageStart = null
    page.removeEventListener('pagehide', hide)
    page.removeEventListener(AUTH_LOGIN_SUCCESS_EVENT, login)
    page.removeEventListener(AUTH_LOGOUT_EVENT, logout)
    for (const unlisten of busListeners.splice(0)) unlisten()
    release()
    stopClickReports(channel)
    teardownSocket(channel, 'dispose')
  }
}
