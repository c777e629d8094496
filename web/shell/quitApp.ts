// Exit and restart from any window: first the pet window saves its click
// counts and drops its room connection (each wait bounded), then the process
// ends. Both resolve only when the exit or restart itself failed.

import { getBridge } from './bridge'
import { requestDisconnectSocketBeforeExit, requestPersistClicksBeforeExit } from './handshakes'

async function beforeExit(): Promise<void> {
  await requestPersistClicksBeforeExit()
  await requestDisconnectSocketBeforeExit()
}

export async function quitApp(): Promise<void> {
  await beforeExit()
  try {
    await getBridge().invoke('exit_app')
  } catch (error) {
    console.error('[quitApp] exit_app failed', error)
  }
}

export async function restartApp(): Promise<void> {
  await beforeExit()
  try {
    await getBridge().invoke('plugin:process|restart')
  } catch (error) {
    console.error('[restartApp] relaunch failed', error)
  }
}
