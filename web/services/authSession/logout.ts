// The logout of this window, which every window learns of from the bus.

import { clearAuthTokens } from '../tokenRenewal'
import { fclearUserInfo } from './browserMirror'
import { clearLoginCuidCache } from './cachedCuid'
import { emitLogout } from './events'
import { authState } from './state'

/** Clears every trace of the login in this window and tells every window. */
export function logoutAccount(): void {
  clearAuthTokens()
  fclearUserInfo()
  clearLoginCuidCache()
  const store = authState.deps.store
  store.setSdkPlayerQuery(null)
  store.clearUserAndLoginInfo()
  store.resetServerClickSpend()
  emitLogout()
}
