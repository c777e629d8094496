// The role choice's dialog: shown from the stored choice, closed with or
// without forgetting it.

import * as session from '../authSession'
import type { LoginState } from './state'

export function closeForeignRoleSelectDialog(login: LoginState, options: { clearPending?: boolean } = {}): void {
  const dialogs = login.dialogs
  dialogs.showForeignRoleSelectDialog.value = false
  dialogs.foreignServerList.value = []
  dialogs.foreignLoginInfo.value = null
  if (options.clearPending) session.clearPendingOverseasRoleSelect()
}

/** Shows the stored role choice; false when there is none. */
export function restorePendingOverseasRoleSelect(login: LoginState): boolean {
  const pending = session.readPendingPayload()
  if (!pending) return false
  login.dialogs.foreignServerList.value = pending.servers
  login.dialogs.foreignLoginInfo.value = pending.loginInfo
  login.dialogs.showForeignRoleSelectDialog.value = true
  return true
}
