// Named bus events between the login service, the native side and the login,
// update and pet pages.

import { emit, listen, type UnlistenFn } from './bridge'

export const LOGIN_MODAL_OPEN_EVENT = 'login-modal-open'
export const AUTH_LOGIN_SUCCESS_EVENT = 'plim-auth-login-success'
export const AUTH_LOGOUT_EVENT = 'plim-auth-logout'
export const LOGIN_OVERLAY_EVENT = 'plim-login-overlay'
export const APP_UPDATE_AVAILABLE_EVENT = 'plim-app-update-available'
export const UPDATE_MODAL_OPEN_EVENT = 'update-modal-open'
export const MAINTENANCE_NOTICE_OPEN_EVENT = 'maintenance-notice-open'

export interface LoginModalOpenPayload {
  intent?: string
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** The callback gets the open options, or {} when none came. */
export function listenLoginModalOpen(callback: (payload: LoginModalOpenPayload) => void): Promise<UnlistenFn> {
  return listen(LOGIN_MODAL_OPEN_EVENT, (e) => callback(isObject(e.payload) ? (e.payload as LoginModalOpenPayload) : {}))
}

export const emitAuthLoginSuccess = (): Promise<void> => emit(AUTH_LOGIN_SUCCESS_EVENT)
export const listenAuthLoginSuccess = (callback: () => void): Promise<UnlistenFn> => listen(AUTH_LOGIN_SUCCESS_EVENT, () => callback())

export const emitAuthLogout = (): Promise<void> => emit(AUTH_LOGOUT_EVENT)
export const listenAuthLogout = (callback: () => void): Promise<UnlistenFn> => listen(AUTH_LOGOUT_EVENT, () => callback())

export const emitLoginOverlay = (open: boolean): Promise<void> => emit(LOGIN_OVERLAY_EVENT, { open })
export function listenLoginOverlay(callback: (open: boolean) => void): Promise<UnlistenFn> {
  return listen(LOGIN_OVERLAY_EVENT, (e) => callback(isObject(e.payload) && e.payload.open === true))
}

/** The callback runs only when the event carries a detail. */
export function listenAppUpdateAvailable<T = Record<string, unknown>>(callback: (detail: T) => void): Promise<UnlistenFn> {
  return listen(APP_UPDATE_AVAILABLE_EVENT, (e) => {
    if (e.payload !== null && e.payload !== undefined) callback(e.payload as T)
  })
}

export const listenUpdateModalOpen = (callback: () => void): Promise<UnlistenFn> => listen(UPDATE_MODAL_OPEN_EVENT, () => callback())

export interface MaintenanceNoticePayload {
  assetsHost?: string
  titleGroup?: 'web'
  titleKey?: string
  contentGroup?: 'web'
  contentKey?: string
}

/** The callback gets the notice payload, or null. */
export function listenMaintenanceNoticeOpen(callback: (payload: MaintenanceNoticePayload | null) => void): Promise<UnlistenFn> {
  return listen(MAINTENANCE_NOTICE_OPEN_EVENT, (e) => callback(isObject(e.payload) ? (e.payload as MaintenanceNoticePayload) : null))
}
