import type { FakeBus } from '../../shell/bus.fake'

/** The bindings a fresh install answers for the three app shortcuts (F7, F8, F9). */
export const DEFAULT_SHORTCUTS = {
  gameMode: { modifiers: 0, key: 118 },
  switchScreen: { modifiers: 0, key: 119 },
  togglePet: { modifiers: 0, key: 120 },
}

/**
 * Answers the commands every window's root sends at start (log lines, locale,
 * title, native menu labels), so that a refusal does not count as a failure in
 * the test. `windows` also answers the window list. A test handles a command
 * again afterwards to record or change it.
 */
export function answerRootStartup(bus: FakeBus, windows?: string[]): void {
  for (const command of ['write_app_log', 'get_installer_launch_locale', 'save_app_ui_locale', 'plugin:window|set_title', 'sync_native_menu']) {
    bus.handle(command, () => null)
  }
  bus.handle('get_app_shortcuts', () => DEFAULT_SHORTCUTS)
  if (windows) bus.handle('plugin:window|get_all_windows', () => windows)
}
