// The character switch of the global edition: the logged-in account's
// characters are queried again and stored as a role choice for the login
// window; without the access token only a new browser login will do.

import * as session from '../authSession'
import type { ForeignLoginInfo } from '../authSession'
import { showApiErrorToast } from '../errcode'
import { currentLoginTicket } from '../tokenRenewal'
import { handleForeignSDKLogin, restartOverseasLoginOnAuthError } from './browserLogin'
import { buildForeignRoleSelectData, resolveChannelId } from './players'
import { closeForeignRoleSelectDialog } from './roleDialog'
import { fetchForeignSdkPlayers } from './roleLogin'
import { LoginAbandonedError, textOf, type LoginState } from './state'

const NO_ROLE_TEXT_KEY = 'server.noRole2'

/** The logged-in external account from the store, the session mirror or the cached account id. */
export function buildForeignLoginInfoFromSession(): ForeignLoginInfo | null {
  const store = session.loginStore()
  const mirror = session.fgetUserInfo() || null
  const cuid = (textOf(store.userInfo?.cuid) || textOf(mirror?.cuid) || session.readLoginCuidFromCache() || '').trim()
  if (cuid === '') return null
  return {
    cuid,
    puid: textOf(mirror?.puid) || cuid,
    channelId: resolveChannelId(store.sdkPlayerQuery),
    userId: textOf(mirror?.userId) || textOf(mirror?.userName) || cuid,
    userName: textOf(mirror?.userName),
    accessToken: session.heldExternalAccessToken(cuid) ?? '',
  }
}

/** True when a role choice is stored for the login window to show. */
export async function prepareForeignCharacterSwitch(login: LoginState): Promise<boolean> {
  const deps = login.deps
  closeForeignRoleSelectDialog(login, { clearPending: true })
  const info = buildForeignLoginInfoFromSession()
  const noCharacter = () => {
    deps.showToast(deps.t(NO_ROLE_TEXT_KEY))
    deps.tracking.reportNoCharacter()
    return false
  }
  if (!info) return noCharacter()
  const ticket = currentLoginTicket()
  try {
    const accessToken = info.accessToken || (await deps.requestAccessToken(info.cuid))
    if (!accessToken) {
      // The token went with a reload: only a new browser login proves the account again.
      await handleForeignSDKLogin(login, deps.locale(), { forceBrowser: true })
      return false
    }
    const result = await fetchForeignSdkPlayers(login, info.cuid, accessToken, info.userName, ticket)
    const servers = buildForeignRoleSelectData(result.items)
    if (servers.length > 0) {
      session.stashPendingOverseasRoleSelect({ servers, loginInfo: { ...info, channelId: resolveChannelId(result) } })
      return true
    }
    closeForeignRoleSelectDialog(login, { clearPending: true })
    return noCharacter()
  } catch (error) {
    closeForeignRoleSelectDialog(login, { clearPending: true })
    if (error instanceof LoginAbandonedError) return false
    showApiErrorToast(error)
    await restartOverseasLoginOnAuthError(login, error)
    console.error('switchForeignCharacter failed:', error)
    return false
  }
}
