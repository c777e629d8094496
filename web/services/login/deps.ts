// What the login flows use of the world: the REST calls, the window, the
// texts, the browser login and its deep link, the access token between
// windows, analytics and the logs. The real ones by default; tests and the
// shell replace some.

import { markTrackLoginMethod, reportFendralLoginClick, reportLoginSuccByMethod, reportNoCharacter } from '../../analytics/tracking'
import { getBridge } from '../../shell/bridge'
import { windowCommands } from '../../shell/commands/windows'
import { i18n } from '../../shell/i18n'
import { reportAlert } from '../alertReport'
import { Login, queryPlayer, userInfo } from '../apiEndpoints'
import type { LogLevel } from '../appLog'
import { logDiagnostic, type DiagnosticFields } from '../diagnosticLog'
import { answerAccessTokenRequests, requestAccessToken } from '../externalAccessToken'
import { useLoading, type LoadingOverlay } from '../loading'
import { bindOverseasAuthDeepLink, startOverseasBrowserLogin, type ForeignAuthHandlers } from '../foreignAuth'
import { showToast } from '../toast/presenter'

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
  bindOverseasAuthDeepLink(handlers: ForeignAuthHandlers): Promise<() => void>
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

export function defaultLoginDeps(): LoginServiceDeps {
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
