// The title of the pet window, kept in the current language.

import { getAllWindows, type BridgeWindow } from './bridge'
import { APP_DISPLAY_NAME } from './buildConstants'
import { i18n } from './i18n'

export const MAIN_WINDOW_LABEL = 'main'

/** The window labelled "main", or null when it does not exist or the lookup fails. */
export async function getMainWebviewWindow(): Promise<BridgeWindow | null> {
  try {
    const windows = await getAllWindows()
    return windows.find((w) => w.label === MAIN_WINDOW_LABEL) ?? null
  } catch {
    return null
  }
}

/** Sets the pet window's title: the product name, else the translated title. */
export async function syncWindowTitleFromI18n(translate: (key: string) => string = (key) => i18n.global.t(key)): Promise<void> {
  const main = await getMainWebviewWindow()
  if (!main) return
  const title = APP_DISPLAY_NAME.trim() || translate('native_window_title').trim()
  if (!title) return
  try {
    await main.setTitle(title)
  } catch (error) {
    console.warn('[window-title] setTitle failed', error)
  }
}
