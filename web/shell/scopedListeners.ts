// The listeners a component (or any effect scope) holds while it lives: each
// is released when the scope ends, and one whose registration answers only
// after that is released at once, so none outlives its page.

import { getCurrentScope, onScopeDispose } from 'vue'
import type { UnlistenFn } from './bridge'

export interface ScopedListeners {
  /**
   * Holds the release a bus registration answers with. A refused registration goes to the
   * `onRefused` given at creation; without one the returned promise rejects with it.
   */
  keep(registration: Promise<UnlistenFn>, what?: string): Promise<void>
  /** Holds a release made at once: a DOM listener's removal, a timer's clearing, a watch's stop. */
  own(release: () => void): void
  /** The scope has ended: whatever is handed over from now on is released at once. */
  readonly ended: boolean
  /** Releases everything held; the scope's end calls it (a caller outside any scope calls it itself). */
  end(): void
}

export function useScopedListeners(onRefused?: (error: unknown, what: string) => void): ScopedListeners {
  const held: Array<() => void> = []
  let ended = false
  const own = (release: () => void) => {
    if (ended) release()
    else held.push(release)
  }
  const end = () => {
    ended = true
    for (const release of held.splice(0)) release()
  }
  if (getCurrentScope()) onScopeDispose(end)
  return {
    keep(registration, what = '') {
      const kept = registration.then(own)
      return onRefused ? kept.catch((error: unknown) => onRefused(error, what)) : kept
    },
    own,
    get ended() {
      return ended
    },
    end,
  }
}
