// Turns a login that the domestic login script reports into a login at the
// service: the account's characters (the first one is taken; this edition
// has no role choice), then the login with the script's token. The handlers
// are bound once per initialised script instance.

import { markTrackLoginMethod, reportNoCharacter } from '../analytics/tracking'
import { reportAlert } from './alertReport'
import { Login, queryPlayer } from './apiEndpoints'
import { unwrapApiData } from './apiClient'
import { ApiBusinessError } from './apiErrors'
import { loginStore, type PlayerQueryResult } from './authSession'
import { diagnosticErrorCode, logDiagnostic } from './diagnosticLog'
import { showApiErrorToast } from './errcode'
import { inlandSdk, type InlandSdk } from './inlandSdk'
import { dispatchLoginOverlayOpen, persistLoginCuid } from './authSession'
import { loginService, pickLoginPlayerFields, resolveChannelId } from './login'

export interface InlandLoginDeps {
  sdk: Pick<InlandSdk, 'getInlandSdkInitGeneration' | 'isdkLoginSuccess' | 'isdkLoginFailed' | 'clearInlandLoginViewCloseHandler'>
  queryPlayer: typeof queryPlayer
  Login: typeof Login
  afterLogin(reply: unknown): Promise<unknown>
  setSdkPlayerQuery(value: PlayerQueryResult): void
  persistLoginCuid(cuid: string): void
  markTrackLoginMethod(method: 'fendral'): void
  reportNoCharacter(): void
  showApiErrorToast(error: unknown): void
  reportAlert(key: string): void
  logDiagnostic(event: string, fields: Record<string, unknown>, level: 'warn' | 'error'): void
  dispatchLoginOverlayOpen(open: boolean): void
}

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value))

export function createInlandLogin(deps: InlandLoginDeps) {
  let boundGeneration = 0
  let processing = false

  async function complete(result: Record<string, unknown>): Promise<void> {
    const cuid = text(result.cuid).trim()
    if (cuid === '') throw new ApiBusinessError(-1, 'SDK 登录缺少 cuid')
    const token = text(result.token)
    const username = text(result.username)
    const openid = text(result.sdk_openid)
    const query = unwrapApiData<PlayerQueryResult>(await deps.queryPlayer(cuid, 1, token, username))
    deps.setSdkPlayerQuery(query)
    if (typeof query?.cuid === 'string' && query.cuid !== '') deps.persistLoginCuid(query.cuid)
    const items = (query as { items?: unknown } | null)?.items
    if (!Array.isArray(items) || items.length === 0) deps.reportNoCharacter()
    const { playerId, serverId } = pickLoginPlayerFields(items)
    const reply = await deps.Login(cuid, openid, resolveChannelId(query), openid, username, token, 'sdk', playerId, serverId, 1)
    deps.markTrackLoginMethod('fendral')
    await deps.afterLogin(reply)
  }

  /** Binds the script's login handlers for its current instance (the login page runs it before the view opens). */
  function handleInlandSDKLogin(): void {
    const generation = deps.sdk.getInlandSdkInitGeneration()
    if (generation <= 0) {
      console.warn('[login] skip FzSDK login handler binding before SDK initialization')
      return
    }
    if (boundGeneration === generation) return
    boundGeneration = generation
    deps.sdk.isdkLoginSuccess((result) => {
      if (processing) return
      deps.sdk.clearInlandLoginViewCloseHandler()
      processing = true
      void complete(typeof result === 'object' && result !== null ? (result as Record<string, unknown>) : {})
        .catch((error: unknown) => {
          deps.showApiErrorToast(error)
          console.error('Inland SDK login: queryPlayer failed:', error)
          deps.reportAlert('auth:inland_login_failed')
          deps.logDiagnostic('operation_failed', { stage: 'inland_query_player', reason_code: diagnosticErrorCode(error) }, 'error')
        })
        .finally(() => {
          processing = false
          deps.dispatchLoginOverlayOpen(false)
        })
    })
    deps.sdk.isdkLoginFailed((result) => {
      console.error('Inland login failed:', result)
      deps.reportAlert('auth:inland_login_failed')
      deps.logDiagnostic('operation_failed', { stage: 'inland_sdk_callback', reason_code: 'sdk_rejected' }, 'warn')
    })
  }

  return { handleInlandSDKLogin }
}

/** This window's binding, over the window's adapter and login service. */
export const inlandLogin = createInlandLogin({
  sdk: inlandSdk,
  queryPlayer,
  Login,
  afterLogin: (reply) => loginService.afterLogin(reply as never),
  setSdkPlayerQuery: (value) => loginStore().setSdkPlayerQuery(value),
  persistLoginCuid,
  markTrackLoginMethod,
  reportNoCharacter,
  showApiErrorToast: (error) => void showApiErrorToast(error),
  reportAlert,
  logDiagnostic: (event, fields, level) => void logDiagnostic('AUTH', event, fields as never, level),
  dispatchLoginOverlayOpen,
})
