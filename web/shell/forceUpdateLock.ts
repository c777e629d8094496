// The force-update lock as the pages see it: asked once, then followed by
// its event. Once set it stays set for the rest of the run.

import { readonly, ref } from 'vue'
import { getBridge } from './bridge'
import { updateCommands } from './commands/update'

export const FORCE_UPDATE_LOCK_EVENT = 'plim-force-update-lock'

const locked = ref(false)

export function isForceUpdateLocked(): boolean {
  return locked.value
}

export function useForceUpdateLockState() {
  return readonly(locked)
}

/** Follows the lock into the page; resolves to the unlisten function. */
export async function bindForceUpdateLock(): Promise<() => void> {
  const bridge = getBridge()
  const unlisten = await bridge.listen<unknown>(FORCE_UPDATE_LOCK_EVENT, (e) => {
    if (e.payload === true) locked.value = true
  })
  updateCommands.isForceUpdateLocked(bridge).then(
    (value) => {
      if (value === true) locked.value = true
    },
    (error: unknown) => console.warn('[force-update-lock] query failed', error),
  )
  return unlisten
}
