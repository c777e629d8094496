// The toast relay's one state record: the window's seams (`deps`), the tokens
// shown lately, whether the toast window has said it is ready, and the
// toast window's folding of its page. Each step of the relay is a plain
// function over this record.

import type { Bridge } from '../../shell/bridge'
import { createOverlayDrawing, type OverlayDrawing } from './overlayDrawing'

export const TOAST_WINDOW_LABEL = 'toast'
export const LOCAL_TOAST_HOST_LABELS: readonly string[] = ['panel', 'login', 'update']
export const TOAST_ACK_TIMEOUT_MS = 400
export const TOAST_OVERLAY_TIMEOUT_MS = 2000
export const TOAST_EMIT_RETRY_MS = 40
/** Display time of a received toast without a usable delay, and of `presentLocal` by default. */
export const TOAST_FALLBACK_DURATION_MS = 2000

export const TOAST_EVENT = 'plim-toast'
export const TOAST_OVERLAY_EVENT = 'plim-toast-overlay'
export const TOAST_ACK_EVENT = 'plim-toast-ack'
export const TOAST_READY_EVENT = 'plim-toast-ready'
export const TOAST_PING_EVENT = 'plim-toast-ping'

export const DELIVERY_FAILED = 'toast:delivery_failed'

export interface ToastPayload {
  message: string
  delay: number
  token: string
}

export interface ToastRelayDeps {
  bridge(): Bridge
  present(message: string, durationMs: number, anchor?: Element | null): void
  /** Whether a toast put up by `present` is shown now. */
  showing(): boolean
  reportAlert(key: string): void
  now(): number
}

export interface ToastRelayState {
  readonly deps: ToastRelayDeps
  /** Tokens shown lately: a repeat of one is only acknowledged. */
  readonly recentTokens: Set<string>
  overlayReady: boolean
  /** In the toast window a toast first unfolds the page, which is folded while none is up. */
  readonly overlayDrawing: OverlayDrawing
}

export function createToastRelayState(deps: ToastRelayDeps): ToastRelayState {
  return {
    deps,
    recentTokens: new Set<string>(),
    overlayReady: false,
    overlayDrawing: createOverlayDrawing({
      invoke: (command, args) => deps.bridge().invoke(command, args),
      present: (message, durationMs) => deps.present(message, durationMs),
      showing: () => deps.showing(),
      viewportWidth: () => window.innerWidth,
      onResize: (listener) => {
        window.addEventListener('resize', listener)
        return () => window.removeEventListener('resize', listener)
      },
    }),
  }
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null
}

/** A toast with nothing to read would show an empty box (and go round the relay for nothing). */
export function hasText(message: string): boolean {
  return message.trim() !== ''
}

export const ignore = () => {}

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

/** Shows a toast in this window: the toast window unfolds its page first. */
export function presentHere(relay: ToastRelayState, message: string, durationMs: number): void {
  if (relay.deps.bridge().currentWindowLabel() === TOAST_WINDOW_LABEL) relay.overlayDrawing.present(message, durationMs)
  else relay.deps.present(message, durationMs)
}

/** A window whose visibility cannot be read counts as visible. */
export async function isWindowVisible(relay: ToastRelayState): Promise<boolean> {
  try {
    return await relay.deps.bridge().getCurrentWindow().isVisible()
  } catch {
    return true
  }
}
