// Exit and restart from any window: first the pet window saves its click
// counts and drops its room connection (each wait bounded), then the process
// ends. Both resolve only when the exit or restart itself failed.

import { getBridge } from './bridge'
import { appCommands } from './commands/app'
import { requestDisconnectSocketBeforeExit, requestPersistClicksBeforeExit } from './handshakes'

/** What every orderly end asks of the pet window first (quit, restart, an update's installer start). */
export async function prepareProgramExit(): Promise<void> {
  await requestPersistClicksBeforeExit()
  await requestDisconnectSocketBeforeExit()
}

/**
 * `alongside`: further waits held at the same time as the handshakes, such as
 * the app_exit event's own (`reportAppExit`), so that it can leave before the
 * process ends. A failed wait is as good as a finished one.
 */
export async function quitApp(alongside: readonly Promise<unknown>[] = []): Promise<void> {
  await Promise.all([prepareProgramExit(), ...alongside.map((wait) => wait.catch(() => undefined))])
  try {
    await appCommands.exitApp()
  } catch (error) {
    console.error('[quitApp] exit_app failed', error)
  }
}

export async function restartApp(): Promise<void> {
  await prepareProgramExit()
  try {
    await getBridge().invoke('plugin:process|restart')
  } catch (error) {
    console.error('[restartApp] relaunch failed', error)
  }
}
