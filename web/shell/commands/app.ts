// The program's own commands: exit, log, locale, build flags, start at login,
// the boot record; the native menus and hotkeys; the stored click counts.

import type { Shortcuts } from '../appShortcuts'
import { bareNativeCommand, nativeCommand } from './nativeCommand'

export type AppLogLevel = 'info' | 'warn' | 'error'

export interface TrackOsInfo {
  os: string
  osVersion: string
}

/** The native boot record; every part is an object of fields when the probe answered. */
export interface BootRecord {
  system?: unknown
  runtime?: unknown
  cpu?: unknown
  memory?: unknown
  gpus?: unknown
  display_names?: unknown
}

export const appCommands = {
  exitApp: bareNativeCommand('exit_app'),
  writeAppLog: nativeCommand<{ level: AppLogLevel; message: string }>('write_app_log'),
  getTrackOsInfo: bareNativeCommand<TrackOsInfo>('get_track_os_info'),
  saveAppUiLocale: nativeCommand<{ locale: string }>('save_app_ui_locale'),
  /** The locale the installer started the program with, or null. */
  getInstallerLaunchLocale: bareNativeCommand<string | null>('get_installer_launch_locale'),
  isInternalTestingBuild: bareNativeCommand<boolean>('is_internal_testing_build'),
  isDevtoolsHotkeysBuild: bareNativeCommand<boolean>('is_devtools_hotkeys_build'),
  getBootDiagnostics: bareNativeCommand<BootRecord>('get_boot_diagnostics'),
  setElevatedAutostart: nativeCommand<{ enabled: boolean }>('set_elevated_autostart'),
  isElevatedAutostartEnabled: bareNativeCommand<boolean>('is_elevated_autostart_enabled'),
}

/** The texts of the tray and dock menus, in the current language. */
export interface NativeMenuLabels {
  openBag: string
  openAtlas: string
  openExchange: string
  openRoom: string
  hidePet: string
  showPet: string
  trayOpenSettings: string
  dockSettings: string
  windowSize: string
  windowPassthrough: string
  gameMode: string
  windowOpacity: string
  restart: string
  quit: string
  trayTooltip: string
}

export interface SyncNativeMenuArgs {
  labels: NativeMenuLabels
  petDockVisible: boolean
  petScale?: number
  /** A whole percent. */
  windowOpacity?: number
  windowPassthrough?: boolean
  gameMode?: boolean
}

export const menuCommands = {
  syncNativeMenu: nativeCommand<SyncNativeMenuArgs>('sync_native_menu'),
  /** At a point of the pet window, in its logical pixels. */
  popupMainDockContextMenu: nativeCommand<{ x: number; y: number }>('popup_main_dock_context_menu'),
  getAppShortcuts: bareNativeCommand<Shortcuts>('get_app_shortcuts'),
  setAppShortcuts: nativeCommand<{ config: Shortcuts }>('set_app_shortcuts'),
  /** Suspends (true) or resumes (false) the registered hotkeys. */
  setShortcutCapture: nativeCommand<{ active: boolean }>('set_shortcut_capture'),
}

export interface CumulativeClickFile {
  count: number
  cuid: string
  environment: string
}

export const clickCountCommands = {
  loadKeyPressCount: nativeCommand<{ environment: string }, number>('load_key_press_count'),
  saveKeyPressCount: nativeCommand<{ count: number; environment: string }>('save_key_press_count'),
  loadCumulativeClickCount: nativeCommand<{ environment: string }, CumulativeClickFile | null>('load_cumulative_click_count'),
  saveCumulativeClickCount: nativeCommand<{ count: number; cuid: string; environment: string }>('save_cumulative_click_count'),
}
