// The login flows of the pages: the browser login of the global edition (the
// external page answers through the deep link, the account's characters are
// queried, the user picks server and character), the service login with the
// chosen role, the restore of a login from the token cookie, and the character
// switch. Every window has its own copy; they share cookies and storage and
// learn of logins and logouts from the bus.

import { ref } from 'vue'
import { markTrackLoginMethod, reportFendralLoginClick, reportLoginSuccByMethod, reportNoCharacter } from '../analytics/tracking'
import { getBridge } from '../shell/bridge'
import { windowCommands } from '../shell/commands/windows'
import { getCookie } from '../shell/cookie'
import { i18n } from '../shell/i18n'
import { reportAlert } from './alertReport'
import { unwrapApiData } from './apiClient'
import { ApiBusinessError, MISSING_DATA_MESSAGE } from './apiErrors'
import { Login, queryPlayer, userInfo } from './apiEndpoints'
import * as session from './authSession'
import type { ForeignLoginInfo, ForeignRoleOption, ForeignServerOption, PlayerItem, PlayerQueryResult, UserInfo } from './authSession'
import { diagnosticErrorCode, logDiagnostic, type DiagnosticFields } from './diagnosticLog'
import type { LogLevel } from './appLog'
import { parseApiErrorCode, showApiErrorToast } from './errcode'
import { useLoading, type LoadingOverlay } from './loading'
import {
  bindOverseasAuthDeepLink,
  startOverseasBrowserLogin,
  type OverseasAuthCallback,
  type OverseasAuthHandlers,
} from './overseasAuth'
import { DEFAULT_TOAST_DURATION_MS, showToast } from './toastPresenter'
import { answerAccessTokenRequests, requestAccessToken } from './externalAccessToken'
import {
  TOKEN_COOKIE,
  applyAuthTokens,
  clearAuthTokens,
  currentLoginTicket,
  isLoginCurrent,
  renewTokenIfNeeded,
  type AuthTokenData,
  type LoginTicket,
} from './tokenRenewal'

export type {
  ForeignLoginInfo,
  ForeignRoleOption,
  ForeignServerOption,
  LoginStore,
  PendingRoleSelect,
  PlayerItem,
  PlayerQueryResult,
  UserInfo,
} from './authSession'
export {
  clearLoginCuidCache,
  clearPendingOverseasRoleSelect,
  configureAuthSession,
  dispatchLoginOverlayOpen,
  fclearUserInfo,
  fgetUserInfo,
  fgetUserToken,
  fpersistBrowserAuthSession,
  hasPendingOverseasRoleSelect,
  logoutAccount,
  persistLoginCuid,
  readLoginCuidFromCache,
  stashPendingOverseasRoleSelect,
} from './authSession'

/** Codes after which a fresh browser login starts: login invalid, expired, or refused. */
const RESTART_LOGIN_CODES: ReadonlySet<number> = new Set([10002, 10003, 10024])
const NO_ROLE_TEXT_KEY = 'server.noRole2'

/** Translation keys of the server names the role choice shows; other ids are shown as they are. */
export const FOREIGN_SERVER_NAME_KEYS: Readonly<Record<string, string>> = {
  '591d6af3a3090d8ea00d8f86cf6d7501': 'server.serverAmerica',
  '6eb2a235b30d05efd77bedb5cf60999e': 'server.serverEurope',
  '86d52186155b148b5c138ceb41be9650': 'server.serverAsia',
  '919752ae5ea09c1ced910dd668a63ffb': 'server.serverHMT',
  '10cd7254d57e58ae560b15d51e34b4c8': 'server.serverSEA',
  e2cbdad7edbf0d6adf477fce250bf0ea: 'server.serverHMT',
  '237ef57ab0a8b33f31f8b51ccab6eb52': 'server.serverSEA',
}

/** A login step found, after a wait, that a logout or another login took over; it wrote nothing after that. */
export class LoginAbandonedError extends Error {
  constructor() {
    super('login abandoned: logged out or replaced meanwhile')
    this.name = 'LoginAbandonedError'
  }
}

/** The external account's access token is gone (a reload): the browser login has to run again. */
export class AccessTokenMissingError extends Error {
  constructor() {
    super('海外账号访问令牌已失效，需重新登录')
    this.name = 'AccessTokenMissingError'
  }
}

/** The tracking calls of the login flows. */
export interface LoginTracking {
  reportFendralLoginClick(): void
  markTrackLoginMethod(method: 'uid' | 'fendral'): void
  reportLoginSuccByMethod(): void
  reportNoCharacter(): void
}

export interface LoginServiceDeps {
  Login: typeof Login
  queryPlayer: typeof queryPlayer
  userInfo: typeof userInfo
  /** This window's label ("main", "login", ...). */
  windowLabel(): string
  locale(): string
  t(key: string): string
  showToast(message: string): void
  openLoginWindow(intent: string): Promise<unknown>
  startOverseasBrowserLogin(options: { lang?: string }): Promise<{ state: string }>
  bindOverseasAuthDeepLink(handlers: OverseasAuthHandlers): Promise<() => void>
  /** The external account's access token from this page or the main window; null when none is held. */
  requestAccessToken(cuid: string): Promise<string | null>
  /** In the main window: answers the other windows' requests for the access token. */
  answerAccessTokenRequests(): Promise<unknown>
  tracking: LoginTracking
  /** Reconciles the local click count with the account's stored total (the pet page's). */
  restoreCumulativeClickAfterLogin(): Promise<void>
  /** The domestic login script's completion (its adapter fills it in). */
  inlandLogin(): Promise<void>
  reportAlert(key: string): void
  logDiagnostic(area: string, event: string, fields: DiagnosticFields, level: LogLevel): unknown
  loading(): LoadingOverlay
  sleep(ms: number): Promise<void>
}

let pageOverlay: LoadingOverlay | null = null

function defaultDeps(): LoginServiceDeps {
  return {
    Login,
    queryPlayer,
    userInfo,
    windowLabel: () => getBridge().currentWindowLabel(),
    locale: () => String(i18n.global.locale.value),
    t: (key) => i18n.global.t(key),
    showToast: (message) => showToast(message),
    openLoginWindow: (intent) => windowCommands.openLoginWindow({ intent, compact: intent === 'show' }),
    startOverseasBrowserLogin: (options) => startOverseasBrowserLogin(options),
    bindOverseasAuthDeepLink: (handlers) => bindOverseasAuthDeepLink(handlers),
    requestAccessToken: (cuid) => requestAccessToken(cuid),
    answerAccessTokenRequests: () => answerAccessTokenRequests(),
    tracking: { reportFendralLoginClick, markTrackLoginMethod, reportLoginSuccByMethod, reportNoCharacter },
    restoreCumulativeClickAfterLogin: async () => {},
    inlandLogin: () => Promise.reject(new Error('the domestic login script is not part of this build')),
    reportAlert,
    logDiagnostic,
    loading: () => (pageOverlay ??= useLoading()),
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  }
}

function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value)
}

/** The player query's channel id as a number, 0 when it is not one. */
export function resolveChannelId(result: { channelId?: unknown } | null | undefined): number {
  const raw = result?.channelId
  const value = typeof raw === 'number' ? raw : typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : NaN
  return Number.isFinite(value) ? value : 0
}

/** One server per id in the order ids first occur; items without a server id are skipped. */
export function buildForeignRoleSelectData(items: unknown): ForeignServerOption[] {
  const servers = new Map<string, ForeignServerOption>()
  for (const item of Array.isArray(items) ? (items as Array<Partial<PlayerItem> | null>) : []) {
    if (typeof item !== 'object' || item === null) continue
    const serverId = textOf(item.serverId).trim()
    if (serverId === '') continue
    const id = textOf(item.playerId)
    const role: ForeignRoleOption = { id, name: textOf(item.playerName), server_id: serverId, role_id: id }
    const server = servers.get(serverId)
    if (server) server.roles.push(role)
    else servers.set(serverId, { serverId, name: serverId, roles: [role] })
  }
  return [...servers.values()]
}

/** The first item's player and server, for a login without a role choice. */
export function pickLoginPlayerFields(items: unknown): { playerId: number; serverId: string } {
  const first = Array.isArray(items) ? (items[0] as Partial<PlayerItem> | undefined) : undefined
  if (typeof first !== 'object' || first === null) return { playerId: 0, serverId: '0' }
  const playerId = Number(first.playerId)
  const serverId = textOf(first.serverId)
  return { playerId: Number.isFinite(playerId) ? playerId : 0, serverId: serverId === '' ? '0' : serverId }
}

/** What a login wrote, so that an abandoned one takes back its own writes only. */
interface LoginWrites {
  cuid?: string
  user?: UserInfo | null
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

export function createLoginService(overrides: Partial<LoginServiceDeps> = {}) {
  const deps: LoginServiceDeps = { ...defaultDeps(), ...overrides }
  let restoring: { promise: Promise<boolean>; ticket: LoginTicket } | null = null
  let answeringAccessToken = false

  const showLoginSelectDialog = ref(false)
  const showForeignRoleSelectDialog = ref(false)
  const foreignServerList = ref<ForeignServerOption[]>([])
  const foreignLoginInfo = ref<ForeignLoginInfo | null>(null)

  const closeForeignRoleSelectDialog = (options: { clearPending?: boolean } = {}) => {
    showForeignRoleSelectDialog.value = false
    foreignServerList.value = []
    foreignLoginInfo.value = null
    if (options.clearPending) session.clearPendingOverseasRoleSelect()
  }

  const restorePendingOverseasRoleSelect = (): boolean => {
    const pending = session.readPendingPayload()
    if (!pending) return false
    foreignServerList.value = pending.servers
    foreignLoginInfo.value = pending.loginInfo
    showForeignRoleSelectDialog.value = true
    return true
  }

  const failureLine = (stage: string, error: unknown, level: LogLevel) => {
    try {
      void deps.logDiagnostic('AUTH', 'operation_failed', { stage, reason_code: diagnosticErrorCode(error) }, level)
    } catch {
      // The log is best effort.
    }
  }

  const ensureCurrent = (ticket: LoginTicket) => {
    if (!isLoginCurrent(ticket)) throw new LoginAbandonedError()
  }

  const applyUserInfoFromApi = async (ticket: LoginTicket, written: LoginWrites) => {
    const reply = await deps.userInfo()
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
    await deps.restoreCumulativeClickAfterLogin()
    ensureCurrent(ticket)
  }

  // A login that cannot complete takes back its cached account id and user
  // record, unless another login holds the cookies by now. One that still holds
  // them itself (endLogin) also ends them and tells every window.
  const abandonLogin = (ticket: LoginTicket, written: LoginWrites, endLogin: boolean) => {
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

  const afterLogin = async <T extends { data?: AuthTokenData | null }>(reply: T): Promise<T> => {
    const data = reply?.data
    const token = isRecord(data) ? textOf(data.token).trim() : ''
    // Without a token the user record would be read with the previous login, if any.
    if (token === '') throw new ApiBusinessError(-1, MISSING_DATA_MESSAGE)
    applyAuthTokens(data)
    const ticket = currentLoginTicket()
    const written: LoginWrites = {}
    try {
      await applyUserInfoFromApi(ticket, written)
    } catch (error) {
      abandonLogin(ticket, written, true)
      throw error
    }
    deps.tracking.reportLoginSuccByMethod()
    session.emitLoginSuccess()
    return reply
  }

  const handleForeignLogin = async (info: ForeignLoginInfo, playerId: number, serverId: string) => {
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
      const result = await afterLogin(reply)
      session.clearPendingOverseasRoleSelect()
      return result
    } catch (error) {
      if (!(error instanceof LoginAbandonedError)) {
        showApiErrorToast(error)
        console.error('Foreign login failed:', error)
        deps.reportAlert('auth:overseas_login_failed')
        failureLine('overseas_login', error, 'error')
      }
      throw error
    }
  }

  const fetchForeignSdkPlayers = async (cuid: string, accessToken: string, cname: string, ticket: LoginTicket) => {
    const reply = await deps.queryPlayer(cuid, 0, accessToken, cname)
    ensureCurrent(ticket)
    const result = unwrapApiData<PlayerQueryResult>(reply)
    if (!isRecord(result)) throw new ApiBusinessError(-1, MISSING_DATA_MESSAGE)
    session.loginStore().setSdkPlayerQuery(result)
    if (typeof result.cuid === 'string' && result.cuid !== '') session.persistLoginCuid(result.cuid)
    return result
  }

  const restartOverseasLoginOnAuthError = async (error: unknown) => {
    const code = parseApiErrorCode(error)
    const tokenLost = error instanceof AccessTokenMissingError
    if (!tokenLost && (code === undefined || !RESTART_LOGIN_CODES.has(code))) return
    // For 10002 and 10003 the REST client has already logged out.
    if (code === 10024) session.logoutAccount()
    await deps.sleep(DEFAULT_TOAST_DURATION_MS)
    closeForeignRoleSelectDialog({ clearPending: true })
    session.dispatchLoginOverlayOpen(false)
    await handleForeignSDKLogin(deps.locale(), { forceBrowser: true })
  }

  const completeForeignBrowserLogin = async (callback: OverseasAuthCallback): Promise<void> => {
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

      const result = await fetchForeignSdkPlayers(cuid, accessToken, callback.userName ?? '', ticket)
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
      await handleForeignLogin(loginInfo, playerId, serverId)
      session.dispatchLoginOverlayOpen(false)
    } catch (error) {
      if (!(error instanceof LoginAbandonedError)) {
        showApiErrorToast(error)
        await restartOverseasLoginOnAuthError(error)
        console.error('Foreign browser login failed:', error)
        deps.reportAlert('auth:overseas_callback_failed')
        failureLine('overseas_callback', error, 'error')
      }
      session.dispatchLoginOverlayOpen(false)
    } finally {
      loading.hideLoading()
    }
  }

  const onDeepLinkError = (error: unknown) => {
    showApiErrorToast(error)
    console.error('Overseas auth deep link error:', error)
    deps.reportAlert('auth:overseas_callback_failed')
    failureLine('deep_link_callback', error, 'error')
    session.dispatchLoginOverlayOpen(false)
    deps.loading().hideLoading()
  }

  const service = {
    /** The login script's init generation whose handlers are registered (domestic edition). */
    inlandSdkLoginHandlersGeneration: -1,
    /** A domestic script login is being completed. */
    inlandSdkLoginProcessing: false,
    /** The deep-link callback is bound in this window. */
    overseasDeepLinkReady: false,
  }

  // The main window completes browser logins, so it holds the access token the other windows ask for.
  const answerAccessTokenRequestsOnce = () => {
    if (answeringAccessToken) return
    answeringAccessToken = true
    deps.answerAccessTokenRequests().catch((error: unknown) => {
      answeringAccessToken = false
      console.warn('[auth] access token requests not answered', error)
    })
  }

  const ensureOverseasAuthDeepLink = async () => {
    if (service.overseasDeepLinkReady) return
    if (deps.windowLabel() !== 'main') return
    const binding = deps.bindOverseasAuthDeepLink({ onSuccess: completeForeignBrowserLogin, onError: onDeepLinkError })
    answerAccessTokenRequestsOnce()
    await binding
    service.overseasDeepLinkReady = true
  }

  const buildForeignLoginInfoFromSession = (): ForeignLoginInfo | null => {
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

  const prepareForeignCharacterSwitch = async (): Promise<boolean> => {
    closeForeignRoleSelectDialog({ clearPending: true })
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
        await handleForeignSDKLogin(deps.locale(), { forceBrowser: true })
        return false
      }
      const result = await fetchForeignSdkPlayers(info.cuid, accessToken, info.userName, ticket)
      const servers = buildForeignRoleSelectData(result.items)
      if (servers.length > 0) {
        session.stashPendingOverseasRoleSelect({ servers, loginInfo: { ...info, channelId: resolveChannelId(result) } })
        return true
      }
      closeForeignRoleSelectDialog({ clearPending: true })
      return noCharacter()
    } catch (error) {
      closeForeignRoleSelectDialog({ clearPending: true })
      if (error instanceof LoginAbandonedError) return false
      showApiErrorToast(error)
      await restartOverseasLoginOnAuthError(error)
      console.error('switchForeignCharacter failed:', error)
      return false
    }
  }

  const tryResumeOverseasRoleSelect = async (): Promise<boolean> => {
    if (getCookie(TOKEN_COOKIE)) return false
    if (!session.hasPendingOverseasRoleSelect()) return false
    if (deps.windowLabel() === 'login') {
      if (!restorePendingOverseasRoleSelect()) return false
      session.dispatchLoginOverlayOpen(true)
      return true
    }
    await deps.openLoginWindow('show')
    session.dispatchLoginOverlayOpen(true)
    return true
  }

  /** Starts the browser login; never rejects (failures are shown and reported). */
  async function handleForeignSDKLogin(language?: string, options: { forceBrowser?: boolean } = {}): Promise<void> {
    const lang = language || deps.locale()
    const loading = deps.loading()
    loading.showLoading()
    try {
      if (!options.forceBrowser && (await tryResumeOverseasRoleSelect())) return
      deps.tracking.reportFendralLoginClick()
      await ensureOverseasAuthDeepLink()
      await deps.startOverseasBrowserLogin({ lang })
      session.dispatchLoginOverlayOpen(false)
    } catch (error) {
      showApiErrorToast(error)
      console.error('Open overseas auth page failed:', error)
      deps.reportAlert('auth:overseas_login_failed')
      failureLine('browser_open', error, 'error')
      session.dispatchLoginOverlayOpen(false)
    } finally {
      loading.hideLoading()
    }
  }

  const restoreLogin = async (ticket: LoginTicket) => {
    const written: LoginWrites = {}
    try {
      await renewTokenIfNeeded()
      ensureCurrent(ticket)
      await applyUserInfoFromApi(ticket, written)
    } catch (error) {
      if (error instanceof LoginAbandonedError) abandonLogin(ticket, written, false)
      throw error
    }
  }

  const hydrateAuthStoreFromCookies = async () => {
    if (!getCookie(TOKEN_COOKIE)) throw new Error('缺少 infoToken')
    await restoreLogin(currentLoginTicket())
  }

  const bootstrapAuthIfInfoToken = (options: { emitLoginSuccess?: boolean } = {}): Promise<boolean> => {
    session.clearLegacyUserInfoCache()
    if (!getCookie(TOKEN_COOKIE)) return Promise.resolve(false)
    // A running restore of a login that has since ended is not shared.
    if (restoring && isLoginCurrent(restoring.ticket)) return restoring.promise
    const ticket = currentLoginTicket()
    const promise = (async () => {
      try {
        await restoreLogin(ticket)
        if (options.emitLoginSuccess !== false) session.emitLoginSuccessInPage()
        return true
      } catch (error) {
        // Ended by a logout or another login: not a failure.
        if (error instanceof LoginAbandonedError) return false
        console.error('根据 infoToken 恢复登录态失败:', error)
        deps.reportAlert('auth:session_restore_failed')
        failureLine('session_restore', error, 'warn')
        return false
      }
    })()
    const current = { promise, ticket }
    restoring = current
    void promise.then(() => {
      if (restoring === current) restoring = null
    })
    return promise
  }

  return Object.assign(service, {
    afterLogin,
    handleForeignLogin,
    completeForeignBrowserLogin,
    prepareForeignCharacterSwitch,
    tryResumeOverseasRoleSelect,
    handleForeignSDKLogin,
    ensureOverseasAuthDeepLink,
    /** Binds the browser-login callback in the window `main`; not waited for. */
    initLogin: (): Promise<void> => ensureOverseasAuthDeepLink(),
    handleInlandSDKLogin: () => deps.inlandLogin(),
    restartOverseasLoginOnAuthError,
    waitForDomesticLoginRetry: async (_error: unknown): Promise<boolean> => false,
    bootstrapAuthIfInfoToken,
    hydrateAuthStoreFromCookies,
    logoutAccount: session.logoutAccount,
    readLoginCuidFromCache: session.readLoginCuidFromCache,
    persistLoginCuid: session.persistLoginCuid,
    clearLoginCuidCache: session.clearLoginCuidCache,
    dispatchLoginOverlayOpen: session.dispatchLoginOverlayOpen,
    buildForeignRoleSelectData,
    buildForeignLoginInfoFromSession,
    stashPendingOverseasRoleSelect: session.stashPendingOverseasRoleSelect,
    hasPendingOverseasRoleSelect: session.hasPendingOverseasRoleSelect,
    restorePendingOverseasRoleSelect,
    clearPendingOverseasRoleSelect: session.clearPendingOverseasRoleSelect,
    fpersistBrowserAuthSession: session.fpersistBrowserAuthSession,
    fgetUserInfo: session.fgetUserInfo,
    fgetUserToken: session.fgetUserToken,
    fclearUserInfo: session.fclearUserInfo,
    dialogs: {
      showLoginSelectDialog,
      showForeignRoleSelectDialog,
      foreignServerList,
      foreignLoginInfo,
      closeForeignRoleSelectDialog,
    },
    /** Replaces collaborators of this service (the shell wires tracking, clicks and the domestic script). */
    configure(next: Partial<LoginServiceDeps>) {
      Object.assign(deps, next)
    },
  })
}

export type LoginService = ReturnType<typeof createLoginService>

/** This window's login service. */
export const loginService: LoginService = createLoginService()

/** Installs the analytics, click-count or domestic-script collaborators of this window's service. */
export function configureLoginService(next: Partial<LoginServiceDeps>): void {
  loginService.configure(next)
}

export function initLogin(): Promise<void> {
  return loginService.initLogin()
}

export function restorePendingOverseasRoleSelect(): boolean {
  return loginService.restorePendingOverseasRoleSelect()
}

export function useLoginSelectDialog() {
  const { showLoginSelectDialog } = loginService.dialogs
  return {
    showLoginSelectDialog,
    openLoginSelectDialog: () => {
      showLoginSelectDialog.value = true
    },
    closeLoginSelectDialog: () => {
      showLoginSelectDialog.value = false
    },
  }
}

export function useForeignRoleSelectDialog() {
  return loginService.dialogs
}

/** The facade the pages use. */
export function useLogin() {
  return {
    loginMethods: {
      afterLogin: loginService.afterLogin,
      handleInlandSDKLogin: loginService.handleInlandSDKLogin,
      handleForeignSDKLogin: (language?: string) => loginService.handleForeignSDKLogin(language),
      prepareForeignCharacterSwitch: loginService.prepareForeignCharacterSwitch,
      handleForeignLogin: loginService.handleForeignLogin,
      initLogin: loginService.initLogin,
    },
  }
}
