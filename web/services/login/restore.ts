// Restoring a login from the token cookie: the token is renewed when due and
// the user record read. Concurrent callers share one restore while its login
// stays current.

import { getCookie } from '../../shell/cookie'
import * as session from '../authSession'
import { TOKEN_COOKIE, currentLoginTicket, isLoginCurrent, renewTokenIfNeeded, type LoginTicket } from '../tokenRenewal'
import { abandonLogin, applyUserInfoFromApi } from './completion'
import { LoginAbandonedError, ensureCurrent, failureLine, type LoginState, type LoginWrites } from './state'

async function restoreLogin(login: LoginState, ticket: LoginTicket): Promise<void> {
  const written: LoginWrites = {}
  try {
    await renewTokenIfNeeded()
    ensureCurrent(ticket)
    await applyUserInfoFromApi(login, ticket, written)
  } catch (error) {
    if (error instanceof LoginAbandonedError) abandonLogin(ticket, written, false)
    throw error
  }
}

/** Restores the login the cookie holds; rejects without the cookie or when the restore fails. */
export async function hydrateAuthStoreFromCookies(login: LoginState): Promise<void> {
  if (!getCookie(TOKEN_COOKIE)) throw new Error('缺少 infoToken')
  await restoreLogin(login, currentLoginTicket())
}

/** Restores the login the cookie holds; never rejects (true when the user is logged in after it). */
export function bootstrapAuthIfInfoToken(login: LoginState, options: { emitLoginSuccess?: boolean } = {}): Promise<boolean> {
  session.clearLegacyUserInfoCache()
  if (!getCookie(TOKEN_COOKIE)) return Promise.resolve(false)
  // A running restore of a login that has since ended is not shared.
  if (login.restoring && isLoginCurrent(login.restoring.ticket)) return login.restoring.promise
  const ticket = currentLoginTicket()
  const promise = (async () => {
    try {
      await restoreLogin(login, ticket)
      if (options.emitLoginSuccess !== false) session.emitLoginSuccessInPage()
      return true
    } catch (error) {
      // Ended by a logout or another login: not a failure.
      if (error instanceof LoginAbandonedError) return false
      console.error('根据 infoToken 恢复登录态失败:', error)
      login.deps.reportAlert('auth:session_restore_failed')
      failureLine(login, 'session_restore', error, 'warn')
      return false
    }
  })()
  const current = { promise, ticket }
  login.restoring = current
  void promise.then(() => {
    if (login.restoring === current) login.restoring = null
  })
  return promise
}
