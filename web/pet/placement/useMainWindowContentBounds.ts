// Keeps the pet window covering its monitor after layout changes and, on
// request, moves the dock back to its layout origin. One run at a time; a
// request made meanwhile waits in one slot (the newest wins).

import { nextTick, type Ref } from 'vue'
import { mainPetDockLayoutOrigin } from '../../shell/dockGeometry'
import { diagnosticErrorCode, logDiagnostic as defaultLogDiagnostic } from '../../services/diagnosticLog'
import { currentPetScale } from './hitRegion'

export const CONTENT_BOUNDS_DEBOUNCE_MS = 50
export const CONTENT_BOUNDS_FAILURE_INTERVAL_MS = 60_000
export const DEFAULT_RELOCATE_SUSPEND_MS = 200

export interface ContentBoundsRequest {
  relocate?: boolean
}

export interface MainWindowContentBoundsOptions {
  petDockRef: Readonly<Ref<HTMLElement | null>>
  petDockVisible: Readonly<Ref<boolean>>
  snapDockToContentOrigin: (left: number, top: number, scale?: number) => void
  dockLeft: Ref<number>
  dockTop: Ref<number>
  /** Makes the window cover its monitor (the display code); nothing until it exists. */
  ensureMainFullscreenShell?: () => Promise<void>
  logDiagnostic?: typeof defaultLogDiagnostic
  now?: () => number
}

export function useMainWindowContentBounds(options: MainWindowContentBoundsOptions) {
  const logDiagnostic = options.logDiagnostic ?? defaultLogDiagnostic
  const now = options.now ?? (() => Date.now())
  let running = false
  let pending: ContentBoundsRequest | null = null
  let debounce: ReturnType<typeof setTimeout> | null = null
  let suspendedUntil = -Infinity
  let lastFailureLine = -Infinity

  async function syncMainWindowContentBoundsNow(request: ContentBoundsRequest = {}): Promise<void> {
    if (running) {
      pending = request
      return
    }
    running = true
    const relocate = request.relocate === true && now() >= suspendedUntil
    try {
      await nextTick()
      await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()))
      await options.ensureMainFullscreenShell?.()
      if (relocate) {
        const scale = Math.round(currentPetScale() * 100)
        const origin = mainPetDockLayoutOrigin(scale)
        options.snapDockToContentOrigin(origin.left, origin.top, scale)
      }
    } catch (error) {
      console.warn('[main-window-bounds] sync failed', error)
      if (now() - lastFailureLine >= CONTENT_BOUNDS_FAILURE_INTERVAL_MS) {
        lastFailureLine = now()
        void logDiagnostic(
          'DESKTOP',
          'operation_failed',
          { operation: 'content_bounds_sync', relocate, reason_code: diagnosticErrorCode(error) },
          'warn',
        )
      }
    } finally {
      running = false
    }
    if (pending) {
      const next = pending
      pending = null
      scheduleSyncMainWindowContentBounds(next)
    }
  }

  function scheduleSyncMainWindowContentBounds(request: ContentBoundsRequest = {}): void {
    if (debounce !== null) clearTimeout(debounce)
    debounce = setTimeout(() => {
      debounce = null
      void syncMainWindowContentBoundsNow(request)
    }, CONTENT_BOUNDS_DEBOUNCE_MS)
  }

  function suspendContentBoundsRelocate(ms = DEFAULT_RELOCATE_SUSPEND_MS): void {
    suspendedUntil = now() + Math.max(0, ms)
  }

  function disposeMainWindowContentBounds(): void {
    if (debounce !== null) clearTimeout(debounce)
    debounce = null
    pending = null
  }

  return {
    syncMainWindowContentBoundsNow,
    scheduleSyncMainWindowContentBounds,
    disposeMainWindowContentBounds,
    suspendContentBoundsRelocate,
  }
}
