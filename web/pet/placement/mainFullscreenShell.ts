// The pet window covers its monitor: the pet moves inside it and the window
// lets the pointer through wherever the pet is not drawn.

import { getBridge, type Bridge } from '../../shell/bridge'
import { mainWindowCommands } from '../../shell/commands/mainWindow'
import { markWindowWhole } from '../../models/desktop/petWindowFrame'

/** Frames waited at most for the viewport to take the monitor's size. */
export const FULLSCREEN_SETTLE_FRAMES = 40

const covers = () => Math.abs(window.innerWidth - screen.width) <= 2 && Math.abs(window.innerHeight - screen.height) <= 2

/**
 * Asks the native side to make the pet window cover its monitor, then waits
 * (a bounded number of frames) until the page sees the new size, so that what
 * is placed next is placed in the whole monitor.
 */
export async function ensureMainFullscreenShell(bridge: Bridge = getBridge()): Promise<void> {
  await mainWindowCommands.setMainWindowFullscreenShell(bridge)
  markWindowWhole()
  for (let frame = 0; frame < FULLSCREEN_SETTLE_FRAMES && !covers(); frame++) {
    await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()))
  }
}
