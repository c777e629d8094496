// Toasts: short messages any window can show. A toast appears in the asking
// window when that is a visible local host (panel, login, update); else in
// another visible local host; else in the toast window, a transparent,
// click-through overlay whose page only shows toasts. The pet window is never
// a host for relayed toasts. Delivery across windows is repeated every 40 ms
// until the showing window acknowledges the toast's token; receivers show
// each token once. The steps beside this file are plain functions over one
// state record; this puts them together for the window.

import { reportAlert } from '../alertReport'
import { DEFAULT_TOAST_DURATION_MS, setToastPresenter } from './presenter'
import { getBridge } from '../../shell/bridge'
import { showPetToast as showPetToastIn, showToast as showToastIn } from './deliver'
import { emitUntilAck } from './emitUntilAck'
import { installCrossWindowToast as installIn } from './install'
import { hasLocalToast, presentLocal } from './local'
import { waitForToastOverlayReady as waitIn } from './overlay'
import { handleToastPayload as handleIn } from './receive'
import { createToastRelayState, type ToastPayload, type ToastRelayDeps } from './relay'

export interface ToastRelay {
  showToast(message?: unknown, durationMs?: number): void
  showPetToast(message: string, anchor: Element | null, durationMs?: number): void
  installCrossWindowToast(): () => void
  handleToastPayload(payload: unknown): void
  emitUntilAck(event: string, payload: ToastPayload, timeoutMs: number): Promise<boolean>
  waitForToastOverlayReady(timeoutMs?: number): Promise<boolean>
  readonly overlayReady: boolean
}

export function createToastRelay(overrides: Partial<ToastRelayDeps> = {}): ToastRelay {
  const relay = createToastRelayState({
    bridge: getBridge,
    present: presentLocal,
    showing: hasLocalToast,
    reportAlert,
    now: () => Date.now(),
    ...overrides,
  })
  return {
    showToast: (message, durationMs) => showToastIn(relay, message, durationMs),
    showPetToast: (message, anchor, durationMs) => showPetToastIn(relay, message, anchor, durationMs),
    installCrossWindowToast: () => installIn(relay),
    handleToastPayload: (payload) => handleIn(relay, payload),
    emitUntilAck: (event, payload, timeoutMs) => emitUntilAck(relay, event, payload, timeoutMs),
    waitForToastOverlayReady: (timeoutMs) => waitIn(relay, timeoutMs),
    get overlayReady() {
      return relay.overlayReady
    },
  }
}

const pageRelay = createToastRelay()

/** Shows a toast where it can be seen; returns at once, delivery runs in the background. */
export function showToast(message?: unknown, durationMs: number = DEFAULT_TOAST_DURATION_MS): void {
  pageRelay.showToast(message, durationMs)
}

/** Shows a toast above `anchor` in this window only. */
export function showPetToast(message: string, anchor: Element | null, durationMs: number = DEFAULT_TOAST_DURATION_MS): void {
  pageRelay.showPetToast(message, anchor, durationMs)
}

/** Installs this window's part of the relay by its label; returns the function that removes it. */
export function installCrossWindowToast(): () => void {
  return pageRelay.installCrossWindowToast()
}

export function handleToastPayload(payload: unknown): void {
  pageRelay.handleToastPayload(payload)
}

export function waitForToastOverlayReady(timeoutMs?: number): Promise<boolean> {
  return pageRelay.waitForToastOverlayReady(timeoutMs)
}

// The web services hand their toasts to this relay.
setToastPresenter((message, duration) => showToast(message, duration))
