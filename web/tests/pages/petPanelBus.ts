// The pet page on a fake bus: what it asks at start answered as a quiet
// desktop would; and with the panel beside it, the panel opening on a tab as
// the native side does it. The panel window's own commands stay with the caller.

import type { BrowserContext } from 'playwright-core'
import type { FakeBus } from '../../shell/bus.fake'

/**
 * The pet window's layout at start as the native side answers it: the window
 * covers its monitor at scale 1 (its inner size is the page's viewport) and
 * is put on top of the others.
 */
export function answerPetWindowLayout(context: BrowserContext, bus: FakeBus): void {
  for (const command of ['set_main_window_fullscreen_shell', 'apply_main_window_position', 'set_main_window_frame'])
    bus.handle(command, () => null)
  bus.handle('plugin:window|scale_factor', () => 1)
  bus.handle('plugin:window|inner_size', () => context.pages()[0]?.viewportSize() ?? { width: 1280, height: 720 })
}

/** What the pet page and the window roots send at start that the native side answers with null. */
const QUIET_START_COMMANDS = [
  'get_installer_launch_locale',
  'save_app_ui_locale',
  'plugin:window|set_title',
  'sync_native_menu',
  'set_main_skip_taskbar',
  'set_main_force_cursor_ignore',
  'open_about_window',
  'set_elevated_autostart',
  'plugin:window|set_focusable',
  'show_toast_overlay',
  'write_app_log',
]

/**
 * Answers what the pet page asks at start as a quiet desktop would: null where
 * there is nothing to say, the window list, autostart off, no build flags. The
 * counts' files and the pet's own commands stay with the caller, which may
 * answer any of these again afterwards.
 */
export function answerPetStartup(bus: FakeBus, windows: string[] = ['main']): void {
  for (const command of QUIET_START_COMMANDS) bus.handle(command, () => null)
  bus.handle('plugin:window|get_all_windows', () => windows)
  bus.handle('plugin:autostart|is_enabled', () => false)
  for (const command of ['is_internal_testing_build', 'is_devtools_hotkeys_build', 'is_force_update_locked']) bus.handle(command, () => false)
}

export async function answerPetAndPanel(context: BrowserContext, bus: FakeBus, windows: string[]): Promise<void> {
  answerPetStartup(bus, windows)
  answerPetWindowLayout(context, bus)
  bus.handle('save_key_press_count', () => null)
  bus.handle('load_key_press_count', () => 0)
  bus.handle('load_cumulative_click_count', () => ({ count: 0, cuid: '', environment: '' }))
  bus.handle('open_panel_window', (args) => {
    const tab = (args.payload as { tab: unknown }).tab
    setTimeout(() => bus.emitFromNative('panel-open-tab', tab, 'panel'), 0)
    return null
  })
  await context.addInitScript(() => {
    localStorage.setItem('nolumoxle-locale', 'en')
    localStorage.setItem('about_startup_skip', '1')
  })
}
