// Opens the login window unless a forced update is pending.

import { isForceUpdateLocked } from '../../shell/forceUpdateLock'
import { openLoginWindow } from '../../shell/modalWindows'

export function useOpenLoginFlow(deps: { locked?: () => boolean; open?: () => Promise<void> } = {}) {
  const locked = deps.locked ?? isForceUpdateLocked
  const open = deps.open ?? (() => openLoginWindow({ intent: 'login' }))
  /** Returns at once; a failure is not reported. */
  function openLoginFlow(): void {
    if (locked()) return
    open().catch(() => {})
  }
  return { openLoginFlow }
}
