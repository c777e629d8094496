// The settings tab's value rule wired to this window's services.

import { reportSettingToggle } from '../../analytics/tracking'
import { queryLaunchAtLogin, syncLaunchAtLogin } from '../../models/desktop/launchAtLogin'
import { emitMainWindowLayout } from '../../models/desktop/mainWindowShell'
import { mainWindowCommands } from '../../shell/commands/mainWindow'
import { applyWindowOpacity, loadDesktopPlimSettings, MAIN_WINDOW_ALWAYS_ON_TOP, persistDesktopPlimSettings } from '../../shell/desktopSettings'
import {
  emitSettingsAlwaysShowChest,
  emitSettingsGameMode,
  emitSettingsHoverAutoHide,
  emitSettingsOpacity,
  emitSettingsPassthrough,
  emitSettingsPetScale,
  emitSettingsTaskbarIcon,
} from '../../shell/settingsBroadcast'
import { showToast } from '../../services/toast'
import type { SettingsValueDeps } from './settingsValues'

export function settingsValueDeps(text: (key: string) => string): SettingsValueDeps {
  return {
    load: () => loadDesktopPlimSettings(),
    persist: (values) => void persistDesktopPlimSettings(values),
    applyOpacity: (percent) => applyWindowOpacity(percent),
    emitOpacity: emitSettingsOpacity,
    emitPetScale: emitSettingsPetScale,
    emitPassthrough: emitSettingsPassthrough,
    emitHoverAutoHide: emitSettingsHoverAutoHide,
    emitAlwaysShowChest: emitSettingsAlwaysShowChest,
    emitGameMode: emitSettingsGameMode,
    emitTaskbarIcon: emitSettingsTaskbarIcon,
    applyMainWindowPosition: async (position, applyPosition) => {
      await mainWindowCommands.applyMainWindowPosition({ payload: { alwaysOnTop: MAIN_WINDOW_ALWAYS_ON_TOP, position, applyPosition } })
    },
    emitMainWindowLayout: (reason) => emitMainWindowLayout(reason),
    trackToggle: (name, on) => reportSettingToggle(name, on),
    queryLaunchAtLogin,
    syncLaunchAtLogin,
    toast: (key) => showToast(text(key)),
  }
}
