// The toast window covers its monitor and stays shown, but it draws only while
// a toast is up. In between its page is folded to one pixel
// (`set_toast_overlay_drawn` {drawn: false}), so that the layer holds no
// monitor-sized images at rest; a toast unfolds it first and is put in the
// page once the page has its whole viewport again. Only the toast window uses
// this; the window itself keeps its place, size and state throughout.

import { windowCommands } from '../../shell/commands/windows'

/** How long a toast waits for the unfolded viewport before it is shown all the same. */
export const OVERLAY_UNFOLD_TIMEOUT_MS = 500
/** After the last toast is gone, how long the page stays unfolded for the next one. */
export const OVERLAY_FOLD_DELAY_MS = 1000

export interface OverlayDrawingDeps {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>
  /** Puts the toast in the page (it takes itself away after `durationMs`). */
  present(message: string, durationMs: number): void
  /** Whether a toast is in the page now. */
  showing(): boolean
  /** The page's viewport width, one pixel while folded. */
  viewportWidth(): number
  /** Calls `listener` on every resize of the page's viewport; returns its removal. */
  onResize(listener: () => void): () => void
}

export interface OverlayDrawing {
  present(message: string, durationMs: number): void
  /** Folds the page when no toast is up or coming; the start calls it once the layer is shown. */
  foldWhenIdle(): void
}

export function createOverlayDrawing(deps: OverlayDrawingDeps): OverlayDrawing {
  let folded = false
  let waiting: { message: string; durationMs: number } | null = null
  let foldTimer: ReturnType<typeof setTimeout> | null = null

  const setDrawn = (drawn: boolean): Promise<unknown> =>
    windowCommands.setToastOverlayDrawn({ drawn }, deps).catch((error: unknown) => {
      console.warn('[toast] set_toast_overlay_drawn failed', error)
    })

  const foldWhenIdle = () => {
    if (foldTimer !== null) clearTimeout(foldTimer)
    foldTimer = null
    if (folded || waiting || deps.showing()) return
    folded = true
    void setDrawn(false)
  }

  const foldLater = (afterMs: number) => {
    if (foldTimer !== null) clearTimeout(foldTimer)
    foldTimer = setTimeout(() => {
      foldTimer = null
      if (deps.showing()) foldLater(OVERLAY_FOLD_DELAY_MS)
      else foldWhenIdle()
    }, afterMs)
  }

  const show = (message: string, durationMs: number) => {
    deps.present(message, durationMs)
    foldLater(durationMs + OVERLAY_FOLD_DELAY_MS)
  }

  const unfoldThenShow = async () => {
    folded = false
    await setDrawn(true)
    if (deps.viewportWidth() <= 1) {
      await new Promise<void>((resolve) => {
        const done = () => {
          clearTimeout(timer)
          stop()
          resolve()
        }
        const timer = setTimeout(done, OVERLAY_UNFOLD_TIMEOUT_MS)
        const stop = deps.onResize(() => {
          if (deps.viewportWidth() > 1) done()
        })
      })
    }
    const next = waiting
    waiting = null
    if (next) show(next.message, next.durationMs)
  }

  const present = (message: string, durationMs: number) => {
    if (foldTimer !== null) clearTimeout(foldTimer)
    foldTimer = null
    if (waiting) {
      // Unfolding already: the newest toast replaces the one waiting, as a shown one is replaced.
      waiting = { message, durationMs }
      return
    }
    if (!folded && deps.viewportWidth() > 1) {
      show(message, durationMs)
      return
    }
    waiting = { message, durationMs }
    void unfoldThenShow()
  }

  return { present, foldWhenIdle }
}
