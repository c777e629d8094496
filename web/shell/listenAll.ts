// Several bus listeners that stand or fall together: a refused registration
// takes the ones already made away again, so none stays behind unowned.

import type { UnlistenFn } from './bridge'

/** Waits for every registration; resolves to one function removing them all, or rejects with the first refusal. */
export async function listenAll(registrations: ReadonlyArray<Promise<UnlistenFn>>): Promise<UnlistenFn> {
  const settled = await Promise.allSettled(registrations)
  const stops = settled.flatMap((result) => (result.status === 'fulfilled' ? [result.value] : []))
  const removeAll = () => {
    for (const stop of stops) {
      try {
        stop()
      } catch {
        // One that cannot be removed does not keep the others.
      }
    }
  }
  const refused = settled.find((result): result is PromiseRejectedResult => result.status === 'rejected')
  if (refused) {
    removeAll()
    throw refused.reason
  }
  return removeAll
}
