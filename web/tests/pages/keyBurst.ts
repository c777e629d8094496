// A burst of typing as the pet page meets it: key presses and releases from
// the native side, each in a task of its own, faster than frames are drawn.

import type { Page } from 'playwright-core'

export interface KeyBurst {
  /** Animation frames the page ran during the burst and three after it. */
  frames: number
  /** Batches of changes to the DOM under `observed` meanwhile (0 without it). */
  writes: number
}

/** Sends `keys` presses and releases to the pet page in `page` and counts its frames and DOM writes. */
export function keyBurst(page: Page, keys: number, observed?: string): Promise<KeyBurst> {
  return page.evaluate(
    async ({ keys, observed }) => {
      const hooks = (window as unknown as { __NOLU_FAKE_IPC__: { nativeEmit(e: string, p: unknown, t: string): void } }).__NOLU_FAKE_IPC__
      const nextTask = () =>
        new Promise<void>((resolve) => {
          const channel = new MessageChannel()
          channel.port1.onmessage = () => resolve()
          channel.port2.postMessage(null)
        })
      let writes = 0
      let frames = 0
      let counting = true
      const observer = new MutationObserver(() => writes++)
      if (observed) observer.observe(document.querySelector(observed)!, { subtree: true, attributes: true, characterData: true, childList: true })
      const everyFrame = () => {
        frames += 1
        if (counting) requestAnimationFrame(everyFrame)
      }
      requestAnimationFrame(everyFrame)
      for (let i = 0; i < keys; i++) {
        const key = `Key${String.fromCharCode(65 + (i % 26))}`
        hooks.nativeEmit('key-press', key, 'main')
        await nextTask()
        hooks.nativeEmit('key-release', key, 'main')
        await nextTask()
      }
      for (let i = 0; i < 3; i++) await new Promise((resolve) => requestAnimationFrame(resolve))
      counting = false
      observer.disconnect()
      return { writes, frames }
    },
    { keys, observed: observed ?? null },
  )
}
