// The login and logout events: a page event for this window, a bus event for
// every window. A failing listener or bus is logged and does not stop a login.

import { AUTH_LOGIN_SUCCESS_EVENT, AUTH_LOGOUT_EVENT, LOGIN_OVERLAY_EVENT, PASS_LOGIN_OVERLAY_EVENT } from './keys'
import { authState } from './state'

function sendBus(event: string, payload?: unknown): void {
  try {
    authState.deps.emitBus(event, payload).catch((error: unknown) => console.warn(`[auth] ${event} not sent`, error))
  } catch (error) {
    console.warn(`[auth] ${event} not sent`, error)
  }
}

export function sendPage(name: string, detail?: unknown): void {
  try {
    authState.deps.dispatchPageEvent(name, detail)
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
