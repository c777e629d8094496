// Makes the window's store the one the login service writes, and the login's
// click reconciliation the persistence module's.

import { setActivePinia, type Pinia } from 'pinia'
import { configureAuthSession } from '../services/authSession'
import { configureLoginService } from '../services/loginService'
import { restoreCumulativeClickAfterLogin } from './cumulativeClickStorage'
import { useGlobalStore } from './globalStore'

export function installGlobalClickStore(pinia: Pinia): void {
  setActivePinia(pinia)
  configureAuthSession({ store: useGlobalStore(pinia) })
  configureLoginService({ restoreCumulativeClickAfterLogin })
}
