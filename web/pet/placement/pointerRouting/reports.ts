// The native side's pointer reports ("mouse-move", "mouse-button" after it
// was counted, every left release whatever the lock) and the page's own
// changes of input mode.

import { nextTick } from 'vue'
import { mainWindowCommands, pointerCommands } from '../../../shell/commands/mainWindow'
import { readFlag } from '../flag'
import { updateNativeCursor } from './cursor'
import { updatePetHoverFlag } from './petHover'
import { routeNativePointer } from './presses'
import { finite, memberIdOf, type NativePointerPayload, type PointerRouting } from './routing'
import { setSwallowMouse } from './swallow'
import { pagePoint } from './windowOrigin'

async function releaseAndRestoreCursor(routing: PointerRouting): Promise<void> {
  void setSwallowMouse(routing, false)
  routing.cursorKind = 'default'
  await updateNativeCursor(routing, routing.lastPointer.x, routing.lastPointer.y)
}

/** The release path of every left "mouse-button" release, whatever the lock. */
export async function onNativeLeftRelease(routing: PointerRouting, payload: NativePointerPayload = {}): Promise<void> {
  const { options, dockMenu, lastPointer } = routing
  if (dockMenu.swallowedLeftPress) {
    dockMenu.swallowedLeftPress = false
    options.dock.cancelDockPointerGesture()
    await releaseAndRestoreCursor(routing)
    return
  }
  await routeNativePointer(routing, 'left', 'release', lastPointer.x, lastPointer.y, memberIdOf(payload.memberId))
  options.room?.endRoomPetDrag()
  await options.dock.finishDockPointerGesture()
  await releaseAndRestoreCursor(routing)
}

/** A press after it was counted. */
export function onNativePress(routing: PointerRouting, payload: NativePointerPayload): Promise<void> {
  const { x, y } = routing.lastPointer
  return routeNativePointer(routing, String(payload.button), 'press', x, y, memberIdOf(payload.memberId))
}

/** A "mouse-move" (screen pixels). */
export async function onNativeMouseMove(routing: PointerRouting, payload: NativePointerPayload): Promise<void> {
  const options = routing.options
  const x = finite(payload.x)
  const y = finite(payload.y)
  if (x === null || y === null) return
  routing.lastPointer = { x: Math.round(x), y: Math.round(y) }
  if (options.room?.isDraggingRoomPet()) {
    const p = await pagePoint(routing, x, y)
    if (p) options.room.moveRoomPetDrag(p.x, p.y)
    return
  }
  options.onGlobalMouseMove?.(x, y)
  options.room?.updateRoomPetHover(x, y, memberIdOf(payload.memberId))
  await updatePetHoverFlag(routing, x, y)
  await updateNativeCursor(routing, x, y)
  if (options.dock.draggingDock.value) {
    const p = await pagePoint(routing, x, y)
    if (p) options.dock.moveDockPointerAt(p.x, p.y)
  }
}

/** windowPassthrough or chestOnlyInput changed. */
export async function onInputModeChange(routing: PointerRouting): Promise<void> {
  const { options, bridge } = routing
  routing.cursorKind = 'default'
  try {
    await pointerCommands.setOverlayCursor({ kind: 'default' }, bridge)
  } catch (error) {
    console.warn('[main] restore overlay cursor failed', error)
  }
  await updatePetHoverFlag(routing, routing.lastPointer.x, routing.lastPointer.y)
  await nextTick()
  await options.syncMainHitRegion?.()
  try {
    await mainWindowCommands.syncMainWindowToCurrentMonitor(bridge)
  } catch (error) {
    console.warn('[passthrough] refresh failed', error)
  }
  await options.syncMainHitRegion?.()
  if (!readFlag(options.windowPassthrough)) await updateNativeCursor(routing, routing.lastPointer.x, routing.lastPointer.y)
}
