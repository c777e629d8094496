// The service login with the external account and a chosen character, and
// the player query that lists the account's characters.

import { unwrapApiData } from '../apiClient'
import { ApiBusinessError, MISSING_DATA_MESSAGE } from '../apiErrors'
import * as session from '../authSession'
import type { ForeignLoginInfo, PlayerQueryResult } from '../authSession'
import { showApiErrorToast } from '../errcode'
import { currentLoginTicket, type LoginTicket } from '../tokenRenewal'
import { afterLogin } from './completion'
import { AccessTokenMissingError, LoginAbandonedError, ensureCurrent, failureLine, isRecord, type LoginState } from './state'

export async function handleForeignLogin(login: LoginState, info: ForeignLoginInfo, playerId: number, serverId: string) {
  const deps = login.deps
  const ticket = currentLoginTicket()
  try {
    // A stored role choice carries no access token: the window that holds it answers.
    const accessToken = info.accessToken || (await deps.requestAccessToken(info.cuid))
    if (!accessToken) throw new AccessTokenMissingError()
    const reply = await deps.Login(
      info.cuid,
      info.puid,
      info.channelId,
      info.userId,
      info.userName,
      accessToken,
      'sdk',
      playerId,
      serverId,
      0,
    )
    // A logout while the login was asked for is not undone by its answer.
    ensureCurrent(ticket)
    deps.tracking.markTrackLoginMethod('fendral')
    const result = await afterLogin(login, reply)
    session.clearPendingOverseasRoleSelect()
    return result
  } catch (error) {
    if (!(error instanceof LoginAbandonedError)) {
      showApiErrorToast(error)
      console.error('Foreign login failed:', error)
      deps.reportAlert('auth:overseas_login_failed')
      failureLine(login, 'overseas_login', error, 'error')
    }
    throw error
  }
}

/** The account's characters; the answer is kept in the store and its account id cached. */
export async function fetchForeignSdkPlayers(login: LoginState, cuid: string, accessToken: string, cname: string, ticket: LoginTicket) {
  const reply = await login.deps.queryPlayer(cuid, 0, accessToken, cname)
  ensureCurrent(ticket)
  const result = unwrapApiData<PlayerQueryResult>(reply)
  if (!isRecord(result)) throw new ApiBusinessError(-1, MISSING_DATA_MESSAGE)
  session.loginStore().setSdkPlayerQuery(result)
  if (typeof result.cuid === 'string' && result.cuid !== '') session.persistLoginCuid(result.cuid)
  return result
}
