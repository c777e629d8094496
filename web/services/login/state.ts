// The login service's one state record: its collaborators, the restore in
// flight, the role choice's dialog state and the flags its callers read.
// Each step of the login flows is a plain function over this record; the one
// call from a step to one built on it (the deep link's callback) arrives
// through `steps` (bound in `steps.ts`).

import { ref, type Ref } from 'vue'
import type { LogLevel } from '../appLog'
import type { ForeignLoginInfo, ForeignServerOption, UserInfo } from '../authSession'
import { diagnosticErrorCode } from '../diagnosticLog'
import type { OverseasAuthCallback } from '../foreignAuth'
import { isLoginCurrent, type LoginTicket } from '../tokenRenewal'
import type { LoginServiceDeps } from './deps'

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

/** The call from the deep link's binding to the browser login's completion, which is built on it. */
export interface LoginSteps {
  completeForeignBrowserLogin(login: LoginState, callback: OverseasAuthCallback): Promise<void>
}

/** What the callers read and write on the service itself. */
export interface LoginFlags {
  /** The login script's init generation whose handlers are registered (domestic edition). */
  inlandSdkLoginHandlersGeneration: number
  /** A domestic script login is being completed. */
  inlandSdkLoginProcessing: boolean
  /** The deep-link callback is bound in this window. */
  overseasDeepLinkReady: boolean
}

export interface LoginDialogs {
  showLoginSelectDialog: Ref<boolean>
  showForeignRoleSelectDialog: Ref<boolean>
  foreignServerList: Ref<ForeignServerOption[]>
  foreignLoginInfo: Ref<ForeignLoginInfo | null>
}

export interface LoginState {
  readonly deps: LoginServiceDeps
  readonly steps: LoginSteps
  readonly flags: LoginFlags
  readonly dialogs: LoginDialogs
  /** The restore from the token cookie in flight, shared while its login is current. */
  restoring: { promise: Promise<boolean>; ticket: LoginTicket } | null
  answeringAccessToken: boolean
}

export function createLoginState(deps: LoginServiceDeps, steps: LoginSteps): LoginState {
  return {
    deps,
    steps,
    flags: { inlandSdkLoginHandlersGeneration: -1, inlandSdkLoginProcessing: false, overseasDeepLinkReady: false },
    dialogs: {
      showLoginSelectDialog: ref(false),
      showForeignRoleSelectDialog: ref(false),
      foreignServerList: ref<ForeignServerOption[]>([]),
      foreignLoginInfo: ref<ForeignLoginInfo | null>(null),
    },
    restoring: null,
    answeringAccessToken: false,
  }
}

/** What a login wrote, so that an abandoned one takes back its own writes only. */
export interface LoginWrites {
  cuid?: string
  user?: UserInfo | null
}

export function ensureCurrent(ticket: LoginTicket): void {
  if (!isLoginCurrent(ticket)) throw new LoginAbandonedError()
}

export function failureLine(login: LoginState, stage: string, error: unknown, level: LogLevel): void {
  try {
    void login.deps.logDiagnostic('AUTH', 'operation_failed', { stage, reason_code: diagnosticErrorCode(error) }, level)
  } catch {
    // The log is best effort.
  }
}

export function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value)
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}
