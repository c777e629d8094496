// Starting the browser login of the global edition: a stored role choice is
// shown instead while no login holds the cookies; an auth error that voids
// the login starts it again.

import { getCookie } from '../../shell/cookie'
import * as session from '../authSession'
import { parseApiErrorCode, showApiErrorToast } from '../errcode'
import { DEFAULT_TOAST_DURATION_MS } from '../toast/presenter'
import { TOKEN_COOKIE } from '../tokenRenewal'
import { ensureOverseasAuthDeepLink } from './deepLink'
import { closeForeignRoleSelectDialog, restorePendingOverseasRoleSelect } from './roleDialog'
import { AccessTokenMissingError, failureLine, type LoginState } from './state'

/** Codes after which a fresh browser login starts: login invalid, expired, or refused. */
const RESTART_LOGIN_CODES: ReadonlySet<number> = new Set([10002, 10003, 10024])

/** Shows the stored role choice (in the login window, opened from another); false when there is none to show. */
export async function tryResumeOverseasRoleSelect(login: LoginState): Promise<boolean> {
  if (getCookie(TOKEN_COOKIE)) return false
  if (!session.hasPendingOverseasRoleSelect()) return false
  if (login.deps.windowLabel() === 'login') {
    if (!restorePendingOverseasRoleSelect(login)) return false
    session.dispatchLoginOverlayOpen(true)
    return true
  }
  await login.deps.openLoginWindow('show')
  session.dispatchLoginOverlayOpen(true)
  return true
}

/** Starts the browser login; never rejects (failures are shown and reported). */
export async function handleForeignSDKLogin(login: LoginState, language?: string, options: { forceBrowser?: boolean } = {}): Promise<void> {
  const deps = login.deps
  const lang = language || deps.locale()
  const loading = deps.loading()
  loading.showLoading()
  try {
    if (!options.forceBrowser && (await tryResumeOverseasRoleSelect(login))) return
    deps.tracking.reportFendralLoginClick()
    await ensureOverseasAuthDeepLink(login)
    await deps.startOverseasBrowserLogin({ lang })
    session.dispatchLoginOverlayOpen(false)
  } catch (error) {
    showApiErrorToast(error)
    console.error('Open overseas auth page failed:', error)
    deps.reportAlert('auth:overseas_login_failed')
    failureLine(login, 'browser_open', error, 'error')
    session.dispatchLoginOverlayOpen(false)
  } finally {
    loading.hideLoading()
  }
}

/** After an error that voids the login (or a lost access token), starts the browser login again once the toast was read. */
export async function restartOverseasLoginOnAuthError(login: LoginState, error: unknown): Promise<void> {
  const code = parseApiErrorCode(error)
  const tokenLost = error instanceof AccessTokenMissingError
  if (!tokenLost && (code === undefined || !RESTART_LOGIN_CODES.has(code))) return
  // For 10002 and 10003 the REST client has already logged out.
  if (code === 10024) session.logoutAccount()
  await login.deps.sleep(DEFAULT_TOAST_DURATION_MS)
  closeForeignRoleSelectDialog(login, { clearPending: true })
  session.dispatchLoginOverlayOpen(false)
  await handleForeignSDKLogin(login, login.deps.locale(), { forceBrowser: true })
}
