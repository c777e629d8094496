// What the pet page's parts start inside the page's scope: bus and page
// listeners, timers and watches, each ended once with the page. A part that
// starts after the page went registers nothing, and the page's start stops at
// its first wait after which the page is gone.

import { getBridge, type Bridge, type UnlistenFn } from '../shell/bridge'
import type { ScopedListeners } from '../shell/scopedListeners'

export interface PetPageScope {
  /** The page has gone: nothing is registered any more. */
  readonly ended: boolean
  /** The payloads of a bus event, while the page lives. */
  listen<T>(event: string, handler: (payload: T) => void): void
  /** A registration another module makes (a bus listener with its own payload reading). */
  keep(what: string, register: () => Promise<UnlistenFn>): void
  onDom(target: EventTarget, type: string, handler: (event: Event) => void): void
  every(ms: number, work: () => void): void
  /** A release made at once (a watch's stop, an observer's disconnect); ended already, it runs now. */
  own(release: () => void): void
}

export function petPageScope(listeners: ScopedListeners, bridge: Bridge = getBridge()): PetPageScope {
  const keep = (what: string, register: () => Promise<UnlistenFn>) => {
    if (!listeners.ended) void listeners.keep(register(), what)
  }
  return {
    get ended() {
      return listeners.ended
    },
    listen<T>(event: string, handler: (payload: T) => void) {
      keep(event, () => bridge.listen<T>(event, (e) => handler(e.payload)))
    },
    keep,
    onDom(target, type, handler) {
      if (listeners.ended) return
      target.addEventListener(type, handler)
      listeners.own(() => target.removeEventListener(type, handler))
    },
    every(ms, work) {
      if (listeners.ended) return
      const timer = setInterval(work, ms)
      listeners.own(() => clearInterval(timer))
    },
    own: (release) => listeners.own(release),
  }
}

/** One step of the page's start; one that answers with a promise is waited for. */
export type PageStart = () => unknown

/**
 * Runs the starts in their order: those that answer at once back to back, and
 * after each one that is waited for, nothing more once the page has gone.
 */
export async function runStarts(scope: Pick<PetPageScope, 'ended'>, starts: readonly PageStart[]): Promise<void> {
  for (const start of starts) {
    const answer = start()
    if (!(answer instanceof Promise)) continue
    await answer
    if (scope.ended) return
  }
}
