// The dock's context menu: native, and modal while it is open. The mouse is
// let go before and after; a left press swallowed by the menu stays marked a
// moment, so that its release does not start a drag.

import { menuCommands } from '../../../shell/commands/app'
import { setPointerOverPet } from './petHover'
import type { PointerRouting } from './routing'
import { setSwallowMouse } from './swallow'

export const SWALLOWED_PRESS_KEEP_MS = 400

export async function openDockMenu(routing: PointerRouting, x: number, y: number): Promise<void> {
  const dockMenu = routing.dockMenu
  if (routing.options.isForceUpdateLocked() || dockMenu.open) return
  dockMenu.open = true
  routing.hoverGeneration += 1
  setPointerOverPet(routing, false)
  void setSwallowMouse(routing, false)
  try {
    await menuCommands.popupMainDockContextMenu({ x, y }, routing.bridge)
  } catch (error) {
    console.warn('[dock-context-menu] popup failed', error)
  }
  dockMenu.open = false
  void setSwallowMouse(routing, false)
  routing.pressedDot = null
  routing.options.dock.cancelDockPointerGesture()
  if (dockMenu.swallowedLeftPress) setTimeout(() => (dockMenu.swallowedLeftPress = false), SWALLOWED_PRESS_KEEP_MS)
}
