// The deep link the external login page answers through, bound once in the
// window `main`, which then also answers the other windows' requests for
// the access token it holds.

import * as session from '../authSession'
import { showApiErrorToast } from '../errcode'
import { failureLine, type LoginState } from './state'

// The main window completes browser logins, so it holds the access token the other windows ask for.
function answerAccessTokenRequestsOnce(login: LoginState): void {
  if (login.answeringAccessToken) return
  login.answeringAccessToken = true
  login.deps.answerAccessTokenRequests().catch((error: unknown) => {
    login.answeringAccessToken = false
    console.warn('[auth] access token requests not answered', error)
  })
}

function onDeepLinkError(login: LoginState, error: unknown): void {
  showApiErrorToast(error)
  console.error('Overseas auth deep link error:', error)
  login.deps.reportAlert('auth:overseas_callback_failed')
  failureLine(login, 'deep_link_callback', error, 'error')
  session.dispatchLoginOverlayOpen(false)
  login.deps.loading().hideLoading()
}

export async function ensureOverseasAuthDeepLink(login: LoginState): Promise<void> {
  if (login.flags.overseasDeepLinkReady) return
  if (login.deps.windowLabel() !== 'main') return
  const binding = login.deps.bindOverseasAuthDeepLink({
    onSuccess: (callback) => login.steps.completeForeignBrowserLogin(login, callback),
    onError: (error) => onDeepLinkError(login, error),
  })
  answerAccessTokenRequestsOnce(login)
  await binding
  login.flags.overseasDeepLinkReady = true
}
