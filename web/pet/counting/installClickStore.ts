// Makes the window's store the one the login service writes, and the login's
// click reconciliation the persistence module's. Only the pet window counts
// and saves clicks, so only it reconciles them with an account: another
// window that logs in would otherwise store the new account's total first,
// and the pet window would then take the stored total for the same account
// and add every click still counted here on top.

import { setActivePinia, type Pinia } from 'pinia'
import { configureAuthSession } from '../../services/authSession'
import { configureLoginService } from '../../services/login'
import { getBridge } from '../../shell/bridge'
import { restoreCumulativeClickAfterLogin } from '../../models/counting/cumulativeClickStorage'
import { useGlobalStore } from '../../models/counting/globalStore'

/** The window whose store counts the clicks. */
export const CLICK_COUNTING_WINDOW = 'main'

export function installGlobalClickStore(pinia: Pinia, windowLabel: () => string = () => getBridge().currentWindowLabel()): void {
  setActivePinia(pinia)
  configureAuthSession({ store: useGlobalStore(pinia) })
  configureLoginService({
    restoreCumulativeClickAfterLogin: () =>
      windowLabel() === CLICK_COUNTING_WINDOW ? restoreCumulativeClickAfterLogin() : Promise.resolve(),
  })
}
