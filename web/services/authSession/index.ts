// Who is logged in, as every window of the program sees it: the token cookies,
// the session mirror of the external account, the cached account id, the
// stored role choice and the page store's user record; and the logout that
// clears all of it. Windows learn of logins and logouts from the bus events.
//
// The external account's access token is kept in this page's memory only,
// never in storage or logs: a reload loses it, and the next character switch
// runs the browser login again.

export { fclearUserInfo, fgetUserInfo, fgetUserToken, fpersistBrowserAuthSession, heldExternalAccessToken } from './browserMirror'
export { clearLegacyUserInfoCache, clearLoginCuidCache, forgetLoginCuid, persistLoginCuid, readLoginCuidFromCache } from './cachedCuid'
export { dispatchLoginOverlayOpen, emitLoginSuccess, emitLoginSuccessInPage, emitLogout } from './events'
export {
  AUTH_CUID_UPDATED_EVENT,
  AUTH_LOGIN_SUCCESS_EVENT,
  AUTH_LOGOUT_EVENT,
  LEGACY_USER_INFO_CACHE_STORAGE_KEY,
  LOGIN_CUID_STORAGE_KEY,
  LOGIN_OVERLAY_EVENT,
  PASS_LOGIN_OVERLAY_EVENT,
  PENDING_ROLE_SELECT_KEY,
  SDK_USER_INFO_KEY,
  SDK_USER_TOKEN_KEY,
} from './keys'
export { createLocalLoginStore } from './localLoginStore'
export { logoutAccount } from './logout'
export { clearPendingOverseasRoleSelect, hasPendingOverseasRoleSelect, readPendingPayload, stashPendingOverseasRoleSelect } from './pendingRoleSelect'
export { configureAuthSession, loginStore, resetAuthSession } from './state'
export type * from './types'
