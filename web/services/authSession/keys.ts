// The storage keys and event names of the login session.

import { AUTH_LOGIN_SUCCESS_EVENT, AUTH_LOGOUT_EVENT, LOGIN_OVERLAY_EVENT } from '../../shell/modalBridge'

export const LOGIN_CUID_STORAGE_KEY = 'nolumoxle-login-cuid'
export const LEGACY_USER_INFO_CACHE_STORAGE_KEY = 'nolumoxle-user-info-cache'
export const PENDING_ROLE_SELECT_KEY = 'overseas-pending-role-select'
export const SDK_USER_TOKEN_KEY = '__FzSDK_USER_TOKEN__'
export const SDK_USER_INFO_KEY = '__FzSDK_USER_INFO__'

export { AUTH_LOGIN_SUCCESS_EVENT, AUTH_LOGOUT_EVENT, LOGIN_OVERLAY_EVENT }
export const AUTH_CUID_UPDATED_EVENT = 'plim-auth-cuid-updated'
export const PASS_LOGIN_OVERLAY_EVENT = 'plim-pass-login-overlay'
