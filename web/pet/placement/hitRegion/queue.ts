// The sync requests: one sync runs at a time, the requests made meanwhile
// fold into one more pass, and each caller is answered once a pass that
// began after its request has finished.

import type { HitRegionSync } from './regionSync'
import { syncOnce } from './send'

async function pump(sync: HitRegionSync): Promise<void> {
  sync.running = true
  try {
    while (sync.completed < sync.requested) {
      const generation = sync.requested
      const native = sync.pendingNativeInput
      sync.pendingNativeInput = false
      try {
        await syncOnce(sync, native)
      } catch (error) {
        console.warn('[PLIM-PASSTHROUGH] syncMainHitRegion failed', error)
      }
      sync.completed = generation
      sync.options.afterSync?.()
      const released = sync.waiting.filter((caller) => caller.generation <= sync.completed)
      sync.waiting.splice(0, sync.waiting.length, ...sync.waiting.filter((caller) => caller.generation > sync.completed))
      for (const caller of released) caller.resolve()
    }
  } finally {
    sync.running = false
  }
}

/** Resolves once a sync that began after this call has finished; the input regions go too unless told not to. */
export function requestSync(sync: HitRegionSync, request: { updateNativeInput?: boolean } = {}): Promise<void> {
  sync.requested += 1
  if (request.updateNativeInput !== false) sync.pendingNativeInput = true
  const done = new Promise<void>((resolve) => sync.waiting.push({ generation: sync.requested, resolve }))
  if (!sync.running) void pump(sync)
  return done
}
