import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { OVERLAY_FOLD_DELAY_MS, OVERLAY_UNFOLD_TIMEOUT_MS, createOverlayDrawing } from './overlayDrawing'

// A toast window as the native side keeps it: `set_toast_overlay_drawn` folds
// the viewport to one pixel or gives it back, the resize arriving a little later.
function overlayWindow(options: { unfoldResizes?: boolean; fails?: boolean } = {}) {
  const resizeAfterMs = 20
  let width = 1920
  let toastUntil = 0
  const listeners = new Set<() => void>()
  const calls: boolean[] = []
  const shown: Array<[string, number, number]> = []
  const drawing = createOverlayDrawing({
    invoke: async (command, args) => {
      expect(command).toBe('set_toast_overlay_drawn')
      const drawn = args.drawn as boolean
      calls.push(drawn)
      if (options.fails) throw new Error('no such window')
      if (drawn && options.unfoldResizes === false) return null
      setTimeout(() => {
        width = drawn ? 1920 : 1
        for (const listener of [...listeners]) listener()
      }, resizeAfterMs)
      return null
    },
    present: (message, durationMs) => {
      shown.push([message, durationMs, width])
      toastUntil = Date.now() + durationMs
    },
    showing: () => Date.now() < toastUntil,
    viewportWidth: () => width,
    onResize: (listener) => {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
  })
  return { drawing, calls, shown, listeners, width: () => width }
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('the toast layer folds its page while no toast is up', () => {
  it('a toast before the first fold is shown at once on the whole viewport', () => {
    const w = overlayWindow()
    w.drawing.present('Hello', 2500)
    expect(w.shown).toEqual([['Hello', 2500, 1920]])
    expect(w.calls).toEqual([])
  })

  it('folded, a toast unfolds the page first and is put up once the viewport is whole again', async () => {
    const w = overlayWindow()
    w.drawing.foldWhenIdle()
    await vi.advanceTimersByTimeAsync(50)
    expect(w.width()).toBe(1)
    w.drawing.present('Saved', 2500)
    await vi.advanceTimersByTimeAsync(10)
    expect(w.calls).toEqual([false, true])
    expect(w.shown).toEqual([])
    await vi.advanceTimersByTimeAsync(20)
    expect(w.shown).toEqual([['Saved', 2500, 1920]])
    expect(w.listeners.size).toBe(0)
  })

  it('folds again after the toast and a grace, not while one is up', async () => {
    const w = overlayWindow()
    w.drawing.present('One', 2000)
    await vi.advanceTimersByTimeAsync(2000 + OVERLAY_FOLD_DELAY_MS - 10)
    w.drawing.present('Two', 2000)
    await vi.advanceTimersByTimeAsync(2000)
    expect(w.calls).toEqual([])
    await vi.advanceTimersByTimeAsync(OVERLAY_FOLD_DELAY_MS + 50)
    expect(w.calls).toEqual([false])
    expect(w.width()).toBe(1)
    // Asked while a toast is up, the fold waits for it.
    w.drawing.present('Three', 3000)
    await vi.advanceTimersByTimeAsync(100)
    w.drawing.foldWhenIdle()
    expect(w.calls).toEqual([false, true])
  })

  it('a second toast while the page unfolds takes the first one\'s place, shown once', async () => {
    const w = overlayWindow()
    w.drawing.foldWhenIdle()
    await vi.advanceTimersByTimeAsync(50)
    w.drawing.present('First', 2500)
    w.drawing.present('Second', 1800)
    await vi.advanceTimersByTimeAsync(50)
    expect(w.calls).toEqual([false, true])
    expect(w.shown).toEqual([['Second', 1800, 1920]])
  })

  it('when the viewport does not grow back the toast is shown after the wait all the same', async () => {
    const w = overlayWindow({ unfoldResizes: false })
    w.drawing.foldWhenIdle()
    await vi.advanceTimersByTimeAsync(50)
    w.drawing.present('Anyway', 2500)
    await vi.advanceTimersByTimeAsync(OVERLAY_UNFOLD_TIMEOUT_MS - 10)
    expect(w.shown).toEqual([])
    await vi.advanceTimersByTimeAsync(20)
    expect(w.shown.map((s) => s[0])).toEqual(['Anyway'])
    expect(w.listeners.size).toBe(0)
  })

  it('when the command fails, toasts are shown as before and the failure is written', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const w = overlayWindow({ fails: true })
    w.drawing.foldWhenIdle()
    await vi.advanceTimersByTimeAsync(0)
    w.drawing.present('Anyway', 2500)
    await vi.advanceTimersByTimeAsync(0)
    expect(w.shown).toEqual([['Anyway', 2500, 1920]])
    expect(warn).toHaveBeenCalledWith('[toast] set_toast_overlay_drawn failed', expect.any(Error))
  })
})
