// Where the pet page reaches features that live elsewhere, under the names
// the page calls them by: the login flow, the update check and its lock, and
// the display switch.

import { openLoginWindow } from '../shell/modalWindows'

// ---- login ----

/** Opens the login flow from the pet (a logged-out chest click). */
export function openLoginFlow(): Promise<void> {
  return openLoginWindow({ intent: 'login' })
}

// ---- update check and force-update lock ----

export { isForceUpdateLocked } from '../shell/forceUpdateLock'

export {
  isAppUpdaterEnabled,
  scheduleSilentAppUpdateCheck,
  setUpdaterAssetsHost,
  stopSilentAppUpdateCheck,
} from '../services/appUpdate'

// ---- the display switch ----

/** Moves the pet to the next monitor. */
export { switchDisplayMonitor } from './displaySwitch/displaySwitch'
