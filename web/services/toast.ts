// Toasts: short messages any window can show. A toast appears in the asking
// window when that is a visible local host (panel, login, update); else in
// another visible local host; else in the toast window, a transparent,
// click-through overlay whose page only shows toasts. The pet window is never
// a host for relayed toasts. Delivery across windows is repeated every 40 ms
// until the showing window acknowledges the toast's token; receivers show
// each token once.

import { createApp, h, type App as VueApp } from 'vue'
import { reportAlert } from './alertReport'
import { DEFAULT_TOAST_DURATION_MS, setToastPresenter } from './toastPresenter'
import { getBridge, type Bridge, type UnlistenFn } from '../shell/bridge'
import { windowCommands } from '../shell/commands/windows'
import { i18n } from '../shell/i18n'
import { createOverlayDrawing } from './toastOverlayDrawing'
import ToastView from './ToastView.vue'

export { DEFAULT_TOAST_DURATION_MS }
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

const TOAST_CONTAINER_ID = 'my-toast'
const DELIVERY_FAILED = 'toast:delivery_failed'

export interface ToastPayload {
  message: string
  delay: number
  token: string
}

/** The time in ms, a hyphen and up to 7 random base-36 characters. */
export function newToastToken(): string {
  return `${Date.now()}-${Math.random().toString(36).slice(2, 9)}`
}

let mounted: { container: HTMLElement; app: VueApp } | null = null

function removeMounted(target: { container: HTMLElement; app: VueApp }): void {
  // Out of the document first, so that listeners of the removal see it gone.
  target.container.remove()
  target.app.unmount()
  if (mounted === target) mounted = null
}

/** Whether a toast this window put up is shown now. */
export function hasLocalToast(): boolean {
  return mounted !== null
}

/** Shows one toast in this window, replacing the one shown; it goes after `durationMs`. */
export function presentLocal(message: string, durationMs: number = TOAST_FALLBACK_DURATION_MS, anchor?: Element | null): void {
  if (typeof document === 'undefined') return
  if (mounted) removeMounted(mounted)
  for (const stale of document.querySelectorAll(`#${TOAST_CONTAINER_ID}`)) stale.remove()
  const container = document.createElement('div')
  container.id = TOAST_CONTAINER_ID
  container.className = `locale-${i18n.global.locale.value}`
  document.body.insertBefore(container, document.body.firstChild)
  const app = createApp({ render: () => h(ToastView, { message, anchor: anchor ?? null }) })
  app.mount(container)
  const current = { container, app }
  mounted = current
  setTimeout(() => {
    if (mounted === current) removeMounted(current)
  }, durationMs)
}

export interface ToastRelayDeps {
  bridge(): Bridge
  present(message: string, durationMs: number, anchor?: Element | null): void
  /** Whether a toast put up by `present` is shown now. */
  showing(): boolean
  reportAlert(key: string): void
  now(): number
}

export interface ToastRelay {
  showToast(message?: unknown, durationMs?: number): void
  showPetToast(message: string, anchor: Element | null, durationMs?: number): void
  installCrossWindowToast(): () => void
  handleToastPayload(payload: unknown): void
  emitUntilAck(event: string, payload: ToastPayload, timeoutMs: number): Promise<boolean>
  waitForToastOverlayReady(timeoutMs?: number): Promise<boolean>
  readonly overlayReady: boolean
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null
}

/** A toast with nothing to read would show an empty box (and go round the relay for nothing). */
function hasText(message: string): boolean {
  return message.trim() !== ''
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

export function createToastRelay(overrides: Partial<ToastRelayDeps> = {}): ToastRelay {
  const deps: ToastRelayDeps = {
    bridge: getBridge,
    present: presentLocal,
    showing: hasLocalToast,
    reportAlert,
    now: () => Date.now(),
    ...overrides,
  }
  const recentTokens = new Set<string>()
  let overlayReady = false
  // In the toast window a toast first unfolds the page, which is folded while none is up.
  const overlayDrawing = createOverlayDrawing({
    invoke: (command, args) => deps.bridge().invoke(command, args),
    present: (message, durationMs) => deps.present(message, durationMs),
    showing: () => deps.showing(),
    viewportWidth: () => window.innerWidth,
    onResize: (listener) => {
      window.addEventListener('resize', listener)
      return () => window.removeEventListener('resize', listener)
    },
  })
  const presentHere = (message: string, durationMs: number) => {
    if (deps.bridge().currentWindowLabel() === TOAST_WINDOW_LABEL) overlayDrawing.present(message, durationMs)
    else deps.present(message, durationMs)
  }

  const remember = (token: string, delay: number) => {
    if (!token) return
    recentTokens.add(token)
    setTimeout(() => recentTokens.delete(token), Math.max(delay, TOAST_FALLBACK_DURATION_MS) + 500)
  }

  const ignore = () => {}

  const acknowledge = (token: string) => {
    if (token) deps.bridge().emit(TOAST_ACK_EVENT, { token }).catch(ignore)
  }

  const announce = () => {
    overlayReady = true
    deps.bridge().emit(TOAST_READY_EVENT).catch(ignore)
  }

  const showOverlayWindow = async () => {
    try {
      await windowCommands.showToastOverlay(deps.bridge())
    } catch (error) {
      console.warn('[toast] show_toast_overlay failed', error)
      deps.reportAlert(DELIVERY_FAILED)
    }
  }

  const isWindowVisible = async (): Promise<boolean> => {
    try {
      return await deps.bridge().getCurrentWindow().isVisible()
    } catch {
      return true
    }
  }

  const handleToastPayload = (payload: unknown) => {
    if (!isObject(payload) || typeof payload.message !== 'string' || !hasText(payload.message)) return
    const token = typeof payload.token === 'string' ? payload.token : ''
    const delay = Number(payload.delay)
    const duration = Number.isFinite(delay) && delay > 0 ? delay : TOAST_FALLBACK_DURATION_MS
    if (token && recentTokens.has(token)) {
      acknowledge(token)
      return
    }
    remember(token, duration)
    presentHere(payload.message, duration)
    acknowledge(token)
  }

  const emitUntilAck = (event: string, payload: ToastPayload, timeoutMs: number): Promise<boolean> =>
    new Promise<boolean>((resolve) => {
      const bridge = deps.bridge()
      let ended = false
      let unlisten: UnlistenFn | null = null
      const end = (acknowledged: boolean) => {
        if (ended) return
        ended = true
        clearTimeout(timer)
        unlisten?.()
        resolve(acknowledged)
      }
      const timer = setTimeout(() => end(false), timeoutMs)
      bridge
        .listen(TOAST_ACK_EVENT, (e) => {
          if (isObject(e.payload) && e.payload.token === payload.token) end(true)
        })
        .then(
          async (stop) => {
            unlisten = stop
            if (ended) {
              stop()
              return
            }
            const deadline = deps.now() + timeoutMs
            while (!ended && deps.now() < deadline) {
              try {
                await bridge.emit(event, payload)
              } catch {
                end(false)
                return
              }
              await sleep(TOAST_EMIT_RETRY_MS)
            }
            end(false)
          },
          () => end(false),
        )
    })

  const waitForToastOverlayReady = (timeoutMs: number = TOAST_OVERLAY_TIMEOUT_MS): Promise<boolean> => {
    if (overlayReady) return Promise.resolve(true)
    return new Promise<boolean>((resolve) => {
      const bridge = deps.bridge()
      let ended = false
      let unlisten: UnlistenFn | null = null
      const end = (ready: boolean) => {
        if (ended) return
        ended = true
        clearTimeout(timer)
        unlisten?.()
        resolve(ready)
      }
      const timer = setTimeout(() => end(false), timeoutMs)
      bridge
        .listen(TOAST_READY_EVENT, () => {
          overlayReady = true
          end(true)
        })
        .then((stop) => {
          unlisten = stop
          if (ended) {
            stop()
            return
          }
          if (overlayReady) {
            end(true)
            return
          }
          bridge.emit(TOAST_PING_EVENT).catch(ignore)
        }, ignore)
    })
  }

  const roundToOverlay = async (payload: ToastPayload): Promise<boolean> => {
    await showOverlayWindow()
    if (!overlayReady) {
      deps.bridge().emit(TOAST_PING_EVENT).catch(ignore)
      await waitForToastOverlayReady(TOAST_OVERLAY_TIMEOUT_MS)
    }
    return emitUntilAck(TOAST_OVERLAY_EVENT, payload, TOAST_OVERLAY_TIMEOUT_MS)
  }

  const deliver = async (text: string, durationMs: number, token: string) => {
    try {
      const bridge = deps.bridge()
      if (!bridge.available) {
        // A plain browser has no other window to relay to.
        deps.present(text, durationMs)
        return
      }
      const label = await bridge.windowLabel()
      if (label === TOAST_WINDOW_LABEL || (LOCAL_TOAST_HOST_LABELS.includes(label) && (await isWindowVisible()))) {
        remember(token, durationMs)
        presentHere(text, durationMs)
        return
      }
      const payload: ToastPayload = { message: text, delay: durationMs, token }
      if (await emitUntilAck(TOAST_EVENT, payload, TOAST_ACK_TIMEOUT_MS)) return
      if (await roundToOverlay(payload)) return
      // The toast window did not answer: a second round from showing it onwards.
      overlayReady = false
      if (await roundToOverlay(payload)) return
      console.warn('[toast] overlay deliver failed', text)
      deps.reportAlert(DELIVERY_FAILED)
    } catch (error) {
      console.warn('[toast] deliver failed', error)
      deps.reportAlert(DELIVERY_FAILED)
    }
  }

  const showToast = (message?: unknown, durationMs: number = DEFAULT_TOAST_DURATION_MS) => {
    const text = (message === undefined || message === null ? '' : String(message)).replace(/\\n/g, '\n')
    if (!hasText(text)) return
    const token = newToastToken()
    if (deps.bridge().currentWindowLabel() === TOAST_WINDOW_LABEL) {
      remember(token, durationMs)
      overlayDrawing.present(text, durationMs)
      return
    }
    void deliver(text, durationMs, token)
  }

  const showPetToast = (message: string, anchor: Element | null, durationMs: number = DEFAULT_TOAST_DURATION_MS) => {
    if (typeof message !== 'string' || !hasText(message)) return
    deps.present(message, durationMs, anchor)
  }

  const installCrossWindowToast = (): (() => void) => {
    const bridge = deps.bridge()
    let removed = false
    const releases: UnlistenFn[] = []
    const keep = (registration: Promise<UnlistenFn>) =>
      registration.then(
        (release) => {
          if (removed) release()
          else releases.push(release)
        },
        (error: unknown) => console.warn('[toast] listen failed', error),
      )

    const install = async () => {
      const label = await bridge.windowLabel()
      if (removed) return
      if (label === TOAST_WINDOW_LABEL) {
        await Promise.all([
          keep(bridge.listen(TOAST_OVERLAY_EVENT, (e) => handleToastPayload(e.payload))),
          keep(bridge.listen(TOAST_PING_EVENT, () => announce())),
        ])
        if (removed) return
        announce()
        await showOverlayWindow()
        if (!removed) overlayDrawing.foldWhenIdle()
      } else if (LOCAL_TOAST_HOST_LABELS.includes(label)) {
        await keep(
          bridge.listen(TOAST_EVENT, (e) => {
            void isWindowVisible().then((visible) => {
              if (visible) handleToastPayload(e.payload)
            })
          }),
        )
      } else {
        await keep(
          bridge.listen(TOAST_READY_EVENT, () => {
            overlayReady = true
          }),
        )
        if (!removed) bridge.emit(TOAST_PING_EVENT).catch(ignore)
      }
    }
    void install()

    return () => {
      removed = true
      for (const release of releases.splice(0)) release()
    }
  }

  return {
    showToast,
    showPetToast,
    installCrossWindowToast,
    handleToastPayload,
    emitUntilAck,
    waitForToastOverlayReady,
    get overlayReady() {
      return overlayReady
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

export default showToast
