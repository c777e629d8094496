// The external account's access token between windows. Only the page that
// completed the browser login (the main window) holds it, in memory; the panel
// (character switch) and the login window (role confirm) ask for it on the bus
// when they need it, and the answer goes to the asking window alone, as the
// program names the request's sender: every page may listen to the bus, and a
// request's own words could name any window. A page that was reloaded holds
// none and answers so, and the asking window then runs the browser login again.

import { getBridge, type Bridge, type UnlistenFn } from '../shell/bridge'
import { newRequestId } from '../shell/handshakes'
import { heldExternalAccessToken } from './authSession'

export const ACCESS_TOKEN_REQUEST_EVENT = 'plim-auth-access-token-request'
export const ACCESS_TOKEN_ANSWER_EVENT = 'plim-auth-access-token-answer'
export const ACCESS_TOKEN_REQUEST_TIMEOUT_MS = 2000
/** The windows whose pages need the token: the character switch and the role confirmation. */
export const ACCESS_TOKEN_ASKERS: ReadonlySet<string> = new Set(['panel', 'login'])

interface AccessTokenRequest {
  requestId: string
  cuid: string
}

interface AccessTokenAnswer {
  requestId: string
  cuid: string
  accessToken: string | null
}

function textField(payload: unknown, name: string): string {
  const value = typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>)[name] : undefined
  return typeof value === 'string' ? value : ''
}

interface ExchangeOptions {
  bridge?: Bridge
  /** The token this page holds for an account. */
  held?: (cuid: string) => string | null
}

/**
 * Answers the requests of the windows that need the token, to the sending window only, with the
 * token this page holds for the account, or null.
 */
export function answerAccessTokenRequests(options: ExchangeOptions = {}): Promise<UnlistenFn> {
  const bridge = options.bridge ?? getBridge()
  const held = options.held ?? heldExternalAccessToken
  return bridge.listen<unknown>(ACCESS_TOKEN_REQUEST_EVENT, (event) => {
    const requestId = textField(event.payload, 'requestId')
    const cuid = textField(event.payload, 'cuid')
    if (requestId === '' || cuid === '' || !ACCESS_TOKEN_ASKERS.has(event.source)) return
    const answer: AccessTokenAnswer = { requestId, cuid, accessToken: held(cuid) }
    bridge.emitTo(event.source, ACCESS_TOKEN_ANSWER_EVENT, answer).catch((error: unknown) => console.warn('[auth] access token answer not sent', error))
  })
}

/**
 * The account's access token: this page's own, else the one the main window
 * answers with; null when none is held or nobody answers in time.
 */
export async function requestAccessToken(
  cuid: string,
  options: ExchangeOptions & { timeoutMs?: number } = {},
): Promise<string | null> {
  const own = (options.held ?? heldExternalAccessToken)(cuid)
  if (own !== null || cuid === '') return own
  const bridge = options.bridge ?? getBridge()
  const requestId = newRequestId()
  return new Promise<string | null>((resolve) => {
    let settled = false
    let unlisten: UnlistenFn | null = null
    const finish = (token: string | null) => {
      if (settled) return
      settled = true
      clearTimeout(timer)
      unlisten?.()
      resolve(token)
    }
    const timer = setTimeout(() => finish(null), options.timeoutMs ?? ACCESS_TOKEN_REQUEST_TIMEOUT_MS)
    bridge
      .listen<unknown>(ACCESS_TOKEN_ANSWER_EVENT, (event) => {
        if (textField(event.payload, 'requestId') !== requestId) return
        const token = textField(event.payload, 'accessToken')
        finish(textField(event.payload, 'cuid') === cuid && token !== '' ? token : null)
      })
      .then(async (stop) => {
        if (settled) return stop()
        unlisten = stop
        const request: AccessTokenRequest = { requestId, cuid }
        return bridge.emit(ACCESS_TOKEN_REQUEST_EVENT, request)
      })
      .catch(() => finish(null))
  })
}
