// The labels of the native tray and dock menus, in the current language, and
// the command that pushes them with the values the menus show.

import { reportAlert } from './alertReport'
import { getAppShortcuts, formatShortcut } from '../shell/appShortcuts'
import { APP_DISPLAY_NAME } from '../shell/buildConstants'
import { menuCommands, type NativeMenuLabels } from '../shell/commands/app'
import { mainWindowCommands } from '../shell/commands/mainWindow'
import { clampPetScale, clampWindowOpacity, loadDesktopPlimSettings } from '../shell/desktopSettings'
import { i18n } from '../shell/i18n'

export const DEFAULT_TOGGLE_PET_TEXT = 'F9'

let petDockVisible = true

/** The pet page tells the menus whether the pet is shown; other windows always send true. */
export function setPetDockVisibleForNativeMenu(visible: boolean): void {
  petDockVisible = visible
}

export function isPetDockVisibleForNativeMenu(): boolean {
  return petDockVisible
}

const PARENTHESISED_F9 = /[(（]\s*F9\s*[)）]/g

/** Puts the current toggle hotkey where the texts say "F9"; without one, drops the parenthesised key. */
export function substituteToggleKey(text: string, toggleText: string): string {
  if (toggleText) return text.split(DEFAULT_TOGGLE_PET_TEXT).join(toggleText)
  return text.replace(PARENTHESISED_F9, '').trim()
}

export function getNativeMenuLabels(
  toggleText: string = DEFAULT_TOGGLE_PET_TEXT,
  translate: (key: string) => string = (key) => i18n.global.t(key),
): NativeMenuLabels {
  const settings = translate('native_menu_open_settings')
  return {
    openBag: translate('native_menu_open_bag'),
    openAtlas: translate('native_menu_open_atlas'),
    openExchange: translate('native_menu_open_exchange'),
    openRoom: translate('native_menu_open_room'),
    hidePet: substituteToggleKey(translate('native_menu_hide_pet'), toggleText),
    showPet: substituteToggleKey(translate('native_menu_show_pet'), toggleText),
    trayOpenSettings: settings,
    dockSettings: settings,
    windowSize: translate('native_menu_window_size'),
    windowPassthrough: translate('native_menu_window_passthrough'),
    gameMode: translate('setting_game_mode'),
    windowOpacity: translate('native_menu_window_opacity'),
    restart: translate('native_menu_restart'),
    quit: translate('native_menu_quit'),
    trayTooltip: APP_DISPLAY_NAME,
  }
}

/** Pushes the labels and values to the native menus; failures are logged and counted, never thrown. */
export async function syncNativeMenuLocale(petScale?: number): Promise<void> {
  try {
    const bindings = await getAppShortcuts()
    const settings = loadDesktopPlimSettings()
    const scale = clampPetScale(petScale ?? settings.petScale)
    await menuCommands.syncNativeMenu({
      labels: getNativeMenuLabels(formatShortcut(bindings.togglePet)),
      petDockVisible,
      petScale: scale,
      // The native record holds a whole percent.
      windowOpacity: Math.round(clampWindowOpacity(settings.windowOpacity)),
      windowPassthrough: settings.windowPassthrough,
      gameMode: settings.gameMode,
    })
  } catch (error) {
    console.warn('[native-menu] sync failed', error)
    reportAlert('desktop:native_menu_sync_failed')
  }
}

/** Shows or hides the pet window's taskbar button; a failure is logged and counted. */
export async function syncTaskbarIcon(show: boolean): Promise<void> {
  try {
    await mainWindowCommands.setMainSkipTaskbar({ skip: !show })
  } catch (error) {
    console.warn('[taskbar] setSkipTaskbar failed', error)
    reportAlert('desktop:taskbar_sync_failed')
  }
}
