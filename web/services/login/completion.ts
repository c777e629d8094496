// Completing a login: the service's token is applied, the user record read
// and the clicks reconciled. A login that a logout or a newer login takes
// over meanwhile stops and takes back what it wrote.

import { getCookie } from '../../shell/cookie'
import { unwrapApiData } from '../apiClient'
import { ApiBusinessError, MISSING_DATA_MESSAGE } from '../apiErrors'
import * as session from '../authSession'
import type { UserInfo } from '../authSession'
import {
  TOKEN_COOKIE,
  applyAuthTokens,
  clearAuthTokens,
  currentLoginTicket,
  isLoginCurrent,
  type AuthTokenData,
  type LoginTicket,
} from '../tokenRenewal'
import { ensureCurrent, isRecord, textOf, type LoginState, type LoginWrites } from './state'

/** Reads the user record under the login `ticket`, caches its account id, and reconciles the clicks. */
export async function applyUserInfoFromApi(login: LoginState, ticket: LoginTicket, written: LoginWrites): Promise<void> {
  const reply = await login.deps.userInfo()
  ensureCurrent(ticket)
  const record = unwrapApiData<UserInfo>(reply)
  if (!isRecord(record)) throw new ApiBusinessError(-1, MISSING_DATA_MESSAGE)
  // The account id is the record's cuid; only a record without one is known by its nickname.
  const named = record.cuid ?? record.nickname
  const accountId = typeof named === 'string' && named.trim() !== '' ? named : undefined
  if (accountId !== undefined) {
    session.persistLoginCuid(accountId)
    written.cuid = accountId
  }
  const store = session.loginStore()
  store.updateUserInfo(record)
  written.user = store.userInfo
  await login.deps.restoreCumulativeClickAfterLogin()
  ensureCurrent(ticket)
}

// A login that cannot complete takes back its cached account id and user
// record, unless another login holds the cookies by now. One that still holds
// them itself (endLogin) also ends them and tells every window.
export function abandonLogin(ticket: LoginTicket, written: LoginWrites, endLogin: boolean): void {
  const current = isLoginCurrent(ticket)
  if (!current && getCookie(TOKEN_COOKIE) !== null) return
  if (written.cuid !== undefined && session.readLoginCuidFromCache() === written.cuid) session.forgetLoginCuid()
  const store = session.loginStore()
  if (current && endLogin) {
    clearAuthTokens()
    if (store.userInfo === null) return
    store.clearUserAndLoginInfo()
    store.resetServerClickSpend()
    session.emitLogout()
  } else if (written.user && store.userInfo === written.user) {
    store.clearUserAndLoginInfo()
    store.resetServerClickSpend()
  }
}

/** Completes the service's login `reply`; every window hears of it. */
export async function afterLogin<T extends { data?: AuthTokenData | null }>(login: LoginState, reply: T): Promise<T> {
  const data = reply?.data
  const token = isRecord(data) ? textOf(data.token).trim() : ''
  // Without a token the user record would be read with the previous login, if any.
  if (token === '') throw new ApiBusinessError(-1, MISSING_DATA_MESSAGE)
  applyAuthTokens(data)
  const ticket = currentLoginTicket()
  const written: LoginWrites = {}
  try {
    await applyUserInfoFromApi(login, ticket, written)
  } catch (error) {
    abandonLogin(ticket, written, true)
    throw error
  }
  login.deps.tracking.reportLoginSuccByMethod()
  session.emitLoginSuccess()
  return reply
}
