// The browser login's answer through the deep link: the external account is
// kept for this session, its characters are queried, and either the login
// window offers the choice or the login runs at once with the only player.

import * as session from '../authSession'
import type { ForeignLoginInfo } from '../authSession'
import { showApiErrorToast } from '../errcode'
import type { OverseasAuthCallback } from '../foreignAuth'
import { currentLoginTicket } from '../tokenRenewal'
import { restartOverseasLoginOnAuthError } from './browserLogin'
import { buildForeignRoleSelectData, pickLoginPlayerFields, resolveChannelId } from './players'
import { fetchForeignSdkPlayers, handleForeignLogin } from './roleLogin'
import { LoginAbandonedError, failureLine, type LoginState } from './state'

export async function completeForeignBrowserLogin(login: LoginState, callback: OverseasAuthCallback): Promise<void> {
  const deps = login.deps
  const loading = deps.loading()
  loading.showLoading()
  const ticket = currentLoginTicket()
  try {
    if (callback.code && !callback.accessToken) {
      throw new Error('暂未接入 code 换票接口，请回调中携带 access_token')
    }
    const cuid = callback.cuid.trim()
    if (cuid === '') throw new Error('海外登录回调缺少 cuid')
    session.clearPendingOverseasRoleSelect()
    const puid = callback.puid || cuid
    const userId = callback.userId || callback.userName || cuid
    const userName = callback.userName || callback.userId || ''
    const accessToken = callback.accessToken
    session.fpersistBrowserAuthSession({ accessToken, cuid, puid, userId, userName })

    const result = await fetchForeignSdkPlayers(login, cuid, accessToken, callback.userName ?? '', ticket)
    const loginInfo: ForeignLoginInfo = { cuid, puid, channelId: resolveChannelId(result), userId, userName, accessToken }
    const servers = buildForeignRoleSelectData(result.items)
    if (servers.length > 0) {
      session.stashPendingOverseasRoleSelect({ servers, loginInfo })
      await deps.openLoginWindow('show')
      session.dispatchLoginOverlayOpen(true)
      return
    }
    deps.tracking.reportNoCharacter()
    const { playerId, serverId } = pickLoginPlayerFields(result.items)
    await handleForeignLogin(login, loginInfo, playerId, serverId)
    session.dispatchLoginOverlayOpen(false)
  } catch (error) {
    if (!(error instanceof LoginAbandonedError)) {
      showApiErrorToast(error)
      await restartOverseasLoginOnAuthError(login, error)
      console.error('Foreign browser login failed:', error)
      deps.reportAlert('auth:overseas_callback_failed')
      failureLine(login, 'overseas_callback', error, 'error')
    }
    session.dispatchLoginOverlayOpen(false)
  } finally {
    loading.hideLoading()
  }
}
