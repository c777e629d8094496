// The buttons at the foot of the settings tab: logs, login, character switch,
// logout and exit. Closing the panel from here means closing its window and
// then announcing it; when the window will not close, the action stops.

import { reportAppExit, reportLogOut } from '../../analytics/tracking'
import { userLogout } from '../../services/apiEndpoints'
import { isApiSuccess } from '../../services/apiErrors'
import { openAppLogDirectory } from '../../services/appLog'
import { logoutAccount } from '../../services/authSession'
import { loginService } from '../../services/login'
import { closePanelWindow, emitPanelAction, emitPanelWindowClosed } from '../../models/panel/panelBridge'
import { useGlobalStore } from '../../models/counting/globalStore'
import { useOpenLoginFlow } from '../../models/panel/openLoginFlow'
import { requestFlushClicksBeforeLogout } from '../../shell/handshakes'
import { openLoginWindow } from '../../shell/modalWindows'
import { quitApp } from '../../shell/quitApp'
import { showToast } from '../../services/toast'

/** True when the panel window closed (the closing is then announced). */
export async function closePanel(label = '[panel] close failed'): Promise<boolean> {
  try {
    await closePanelWindow()
  } catch (error) {
    console.warn(label, error)
    return false
  }
  await emitPanelWindowClosed().catch(() => {})
  return true
}

export function useSettingsButtons(text: (key: string) => string) {
  const store = useGlobalStore()
  const { openLoginFlow } = useOpenLoginFlow()

  async function viewLogs(): Promise<void> {
    try {
      await openAppLogDirectory()
    } catch (error) {
      console.warn('[view-log] open failed', error)
      showToast(text('setting_view_log_failed'))
      return
    }
    await closePanel('[view-log] panel close failed')
  }

  async function login(): Promise<void> {
    if (await closePanel()) openLoginFlow()
  }

  async function switchCharacter(): Promise<void> {
    if (!(await loginService.prepareForeignCharacterSwitch())) return
    if (!(await closePanel())) return
    await openLoginWindow({ intent: 'show' }).catch((error: unknown) => console.warn('[switch-character] open login failed', error))
  }

  // A second press while a logout runs joins it: one request, one "clear-local-clicks".
  let loggingOut: Promise<void> | null = null
  function logout(): Promise<void> {
    loggingOut ??= runLogout().finally(() => (loggingOut = null))
    return loggingOut
  }

  async function runLogout(): Promise<void> {
    reportLogOut()
    await requestFlushClicksBeforeLogout().catch(() => {})
    if (store.isLoggedIn) {
      const reported = store.cumulativeClickCount
      const cuid = store.userInfo?.cuid
      try {
        const reply = (await userLogout(reported)) as { code?: unknown } | null
        if (isApiSuccess(Number(reply?.code))) {
          await emitPanelAction({ type: 'clear-local-clicks', reportedGrossTotal: reported, cuid: cuid === undefined || cuid === null ? '' : String(cuid) })
        }
      } catch (error) {
        console.warn('[logout] userLogout failed', error)
      }
    }
    logoutAccount()
  }

  function exit(): void {
    void quitApp([reportAppExit()])
  }

  return { viewLogs, login, openLoginFlow, switchCharacter, logout, exit }
}
