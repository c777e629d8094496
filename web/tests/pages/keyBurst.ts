// A burst of typing as the pet page meets it: key presses and releases from
// the native side, each in a task of its own, faster than frames are drawn.

import type { Page } from 'playwright-core'

export interface KeyBurst {
  /** Animation frames the page ran during the burst and three after it. */
  frames: number
  /** Batches of changes to the DOM under `observed` meanwhile (0 without it). */
  writes: number
  /** The page's clock (performance.now) at each batch. */
  writeTimes: number[]
  /** Animation frames the page itself asked for meanwhile. */
  frameRequests: number
}

/**
 * Sends `keys` presses and releases to the pet page in `page` and counts its frames and DOM writes;
 * each event in the next task, or `spacingMs` after the one before (a typist faster than frames).
 */
export function keyBurst(page: Page, keys: number, observed?: string, spacingMs?: number): Promise<KeyBurst> {
  return page.evaluate(
    async ({ keys, observed, spacingMs }) => {
      const hooks = (window as unknown as { __NOLU_FAKE_IPC__: { nativeEmit(e: string, p: unknown, t: string): void } }).__NOLU_FAKE_IPC__
      const nextTask = () =>
        new Promise<void>((resolve) => {
          const channel = new MessageChannel()
          channel.port1.onmessage = () => resolve()
          channel.port2.postMessage(null)
        })
      const next = spacingMs === null ? nextTask : () => new Promise((resolve) => setTimeout(resolve, spacingMs))
      const writeTimes: number[] = []
      let frames = 0
      let counting = true
      const observer = new MutationObserver(() => writeTimes.push(performance.now()))
      if (observed) observer.observe(document.querySelector(observed)!, { subtree: true, attributes: true, characterData: true, childList: true })
      const askFrame = window.requestAnimationFrame.bind(window)
      let frameRequests = 0
      window.requestAnimationFrame = (run) => (frameRequests++, askFrame(run))
      const everyFrame = () => {
        frames += 1
        if (counting) askFrame(everyFrame)
      }
      askFrame(everyFrame)
      for (let i = 0; i < keys; i++) {
        const key = `Key${String.fromCharCode(65 + (i % 26))}`
        hooks.nativeEmit('key-press', key, 'main')
        await next()
        hooks.nativeEmit('key-release', key, 'main')
        await next()
      }
      for (let i = 0; i < 3; i++) await new Promise((resolve) => askFrame(resolve))
      counting = false
      observer.disconnect()
      window.requestAnimationFrame = askFrame
      return { writes: writeTimes.length, writeTimes, frames, frameRequests }
    },
    { keys, observed: observed ?? null, spacingMs: spacingMs ?? null },
  )
}
