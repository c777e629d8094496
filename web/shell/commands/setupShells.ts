// The commands of the two setup programs (installer and uninstaller), each
// answered by its own shell's table, not the companion's.

import { bareNativeCommand, nativeCommand } from './nativeCommand'

/** The request of start_silent_nsis_install, fields in the shell's order. */
export interface InstallRequest {
  installPath: string
  createDesktopShortcut: boolean
  createStartMenuShortcut: boolean
  domestic: boolean
  locale: string
  otaUpdate: boolean
}

/** A run's status as the shell reports it; read field by field. */
export interface SetupRunStatus {
  phase?: unknown
  percent?: unknown
  message?: unknown
}

export const installerCommands = {
  getPreferredSystemUiLanguages: bareNativeCommand<unknown>('get_preferred_system_ui_languages'),
  getInstallerLaunchMode: bareNativeCommand<{ otaUpdate?: unknown } | null>('get_installer_launch_mode'),
  inspectInstallDirectory: nativeCommand<{ payload: { installPath: string } }, { hasExistingInstallation?: unknown } | null>(
    'inspect_install_directory',
  ),
  startSilentNsisInstall: nativeCommand<{ payload: InstallRequest }>('start_silent_nsis_install'),
  getSilentNsisStatus: bareNativeCommand<SetupRunStatus | null>('get_silent_nsis_status'),
  launchInstalledApp: nativeCommand<{ locale: string }>('launch_installed_app'),
}

export const uninstallerCommands = {
  getInstalledAppLocale: nativeCommand<{ domestic: boolean }, unknown>('get_installed_app_locale'),
  getSilentNsisUninstallStatus: bareNativeCommand<SetupRunStatus | null>('get_silent_nsis_uninstall_status'),
  startSilentNsisUninstall: nativeCommand<{ payload: { deleteUserData: boolean } }>('start_silent_nsis_uninstall'),
  isInstalledAppRunning: bareNativeCommand<boolean>('is_installed_app_running'),
  exitInstalledApp: bareNativeCommand('exit_installed_app'),
}
