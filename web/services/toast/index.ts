// Toasts: short messages any window can show, where they can be seen: in
// this window, in another visible host or in the toast window. The services
// beneath the relay hand theirs over through `presenter.ts` instead.

export {
  createToastRelay,
  handleToastPayload,
  installCrossWindowToast,
  showPetToast,
  showToast,
  waitForToastOverlayReady,
  type ToastRelay,
} from './pageRelay'
export { DEFAULT_TOAST_DURATION_MS } from './presenter'
export {
  LOCAL_TOAST_HOST_LABELS,
  TOAST_ACK_EVENT,
  TOAST_ACK_TIMEOUT_MS,
  TOAST_EMIT_RETRY_MS,
  TOAST_EVENT,
  TOAST_FALLBACK_DURATION_MS,
  TOAST_OVERLAY_EVENT,
  TOAST_OVERLAY_TIMEOUT_MS,
  TOAST_PING_EVENT,
  TOAST_READY_EVENT,
  TOAST_WINDOW_LABEL,
  type ToastPayload,
  type ToastRelayDeps,
} from './relay'
export { newToastToken } from './deliver'
export { hasLocalToast, presentLocal } from './local'
