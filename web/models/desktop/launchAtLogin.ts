// The autostart follows the stored launch-at-login setting through the
// elevated autostart command on every system; after each successful change
// the framework's own autostart entry of earlier versions is removed.

import { reportAlert } from '../../services/alertReport'
import { invoke } from '../../shell/bridge'
import { appCommands } from '../../shell/commands/app'

async function clearLegacyAutostart(): Promise<void> {
  try {
    if ((await invoke<unknown>('plugin:autostart|is_enabled')) === true) await invoke('plugin:autostart|disable')
  } catch (error) {
    console.warn('[autostart] clear legacy plugin entry failed', error)
  }
}

/** Rejects with the command's error after logging and counting it. */
export async function syncLaunchAtLogin(enabled: boolean): Promise<void> {
  try {
    await appCommands.setElevatedAutostart({ enabled })
  } catch (error) {
    console.warn('[autostart] sync failed', error)
    reportAlert('desktop:autostart_sync_failed')
    throw error
  }
  await clearLegacyAutostart()
}

/** Whether the elevated autostart is on; null when the query fails. */
export async function queryLaunchAtLogin(): Promise<boolean | null> {
  try {
    return (await appCommands.isElevatedAutostartEnabled()) === true
  } catch (error) {
    console.warn('[autostart] isEnabled failed', error)
    return null
  }
}
