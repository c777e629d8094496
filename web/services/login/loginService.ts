// The login flows of the pages: the browser login of the global edition (the
// external page answers through the deep link, the account's characters are
// queried, the user picks server and character), the service login with the
// chosen role, the restore of a login from the token cookie, and the character
// switch. Every window has its own copy; they share cookies and storage and
// learn of logins and logouts from the bus. The steps beside this file are
// plain functions over one state record; this puts them together for the
// pages.

import type { ForeignLoginInfo } from '../authSession'
import type { OverseasAuthCallback } from '../foreignAuth'
import type { AuthTokenData } from '../tokenRenewal'
import { ensureOverseasAuthDeepLink } from './deepLink'
import { defaultLoginDeps, type LoginServiceDeps } from './deps'
import { handleForeignSDKLogin, restartOverseasLoginOnAuthError, tryResumeOverseasRoleSelect } from './browserLogin'
import { completeForeignBrowserLogin } from './browserCallback'
import { buildForeignLoginInfoFromSession, prepareForeignCharacterSwitch } from './characterSwitch'
import { afterLogin } from './completion'
import { buildForeignRoleSelectData } from './players'
import { bootstrapAuthIfInfoToken, hydrateAuthStoreFromCookies } from './restore'
import { closeForeignRoleSelectDialog, restorePendingOverseasRoleSelect as showPendingRoleSelect } from './roleDialog'
import { handleForeignLogin } from './roleLogin'
import { createLoginState } from './state'
import { loginSteps } from './steps'

export type { LoginServiceDeps, LoginTracking } from './deps'
export { FOREIGN_SERVER_NAME_KEYS, buildForeignRoleSelectData, pickLoginPlayerFields, resolveChannelId } from './players'
export { AccessTokenMissingError, LoginAbandonedError } from './state'

export function createLoginService(overrides: Partial<LoginServiceDeps> = {}) {
  const login = createLoginState({ ...defaultLoginDeps(), ...overrides }, loginSteps)
  const { deps, dialogs } = login

  return Object.assign(login.flags, {
    afterLogin: <T extends { data?: AuthTokenData | null }>(reply: T) => afterLogin(login, reply),
    handleForeignLogin: (info: ForeignLoginInfo, playerId: number, serverId: string) => handleForeignLogin(login, info, playerId, serverId),
    completeForeignBrowserLogin: (callback: OverseasAuthCallback) => completeForeignBrowserLogin(login, callback),
    prepareForeignCharacterSwitch: () => prepareForeignCharacterSwitch(login),
    tryResumeOverseasRoleSelect: () => tryResumeOverseasRoleSelect(login),
    /** Starts the browser login; never rejects (failures are shown and reported). */
    handleForeignSDKLogin: (language?: string, options?: { forceBrowser?: boolean }) => handleForeignSDKLogin(login, language, options),
    ensureOverseasAuthDeepLink: () => ensureOverseasAuthDeepLink(login),
    /** Binds the browser-login callback in the window `main`; not waited for. */
    initLogin: (): Promise<void> => ensureOverseasAuthDeepLink(login),
    handleInlandSDKLogin: () => deps.inlandLogin(),
    restartOverseasLoginOnAuthError: (error: unknown) => restartOverseasLoginOnAuthError(login, error),
    waitForDomesticLoginRetry: async (_error: unknown): Promise<boolean> => false,
    bootstrapAuthIfInfoToken: (options?: { emitLoginSuccess?: boolean }) => bootstrapAuthIfInfoToken(login, options),
    hydrateAuthStoreFromCookies: () => hydrateAuthStoreFromCookies(login),
    buildForeignRoleSelectData,
    buildForeignLoginInfoFromSession,
    restorePendingOverseasRoleSelect: () => showPendingRoleSelect(login),
    dialogs: {
      ...dialogs,
      closeForeignRoleSelectDialog: (options: { clearPending?: boolean } = {}) => closeForeignRoleSelectDialog(login, options),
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
