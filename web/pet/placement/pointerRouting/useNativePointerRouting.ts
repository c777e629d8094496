// The pet page's web content never takes the mouse: the native side reports
// the pointer ("mouse-move", "mouse-button", from the input hook or, over the
// pet, from the native input overlay with a room member's id). This turns
// those screen-pixel events into actions on the page's elements, asks for the
// cursor shape and for holding the mouse during gestures, and keeps the
// pointer-over-pet flag. The steps beside this file are plain functions over
// one state record; this puts them together for the page.

import { updateNativeCursor } from './cursor'
import { openDockMenu } from './dockMenu'
import { onPanelOpened, updatePetHoverFlag } from './petHover'
import { routeNativePointer } from './presses'
import { onInputModeChange, onNativeLeftRelease, onNativeMouseMove, onNativePress } from './reports'
import { createPointerRouting, type NativePointerPayload, type NativePointerRoutingOptions } from './routing'
import { setSwallowMouse } from './swallow'
import { invalidateWindowOrigin, refreshWindowOrigin, screenToPage } from './windowOrigin'

export { POINTER_TARGETS } from './cursor'
export { SWALLOWED_PRESS_KEEP_MS } from './dockMenu'
export { SWALLOW_FAILURE_INTERVAL_MS } from './swallow'
export { WINDOW_ORIGIN_MAX_AGE_MS } from './windowOrigin'
export type { DockMenuFlags, NativeCursorKind, NativePointerPayload, NativePointerRoutingOptions } from './routing'

export function useNativePointerRouting(options: NativePointerRoutingOptions) {
  const routing = createPointerRouting(options)
  return {
    pointerOverPet: routing.pointerOverPet,
    dockMenu: routing.dockMenu,
    refreshWindowOrigin: (force?: boolean) => refreshWindowOrigin(routing, force),
    invalidateWindowOrigin: () => invalidateWindowOrigin(routing),
    screenToPage: (x: number, y: number) => screenToPage(routing, x, y),
    setSwallowMouse: (enabled: boolean) => setSwallowMouse(routing, enabled),
    updateNativeCursor: (x: number, y: number) => updateNativeCursor(routing, x, y),
    updatePetHoverFlag: (x: number, y: number) => updatePetHoverFlag(routing, x, y),
    routeNativePointer: (button: string, action: string, x: number, y: number, memberId: number | null) =>
      routeNativePointer(routing, button, action, x, y, memberId),
    openDockMenu: (x: number, y: number) => openDockMenu(routing, x, y),
    onNativePress: (payload: NativePointerPayload) => onNativePress(routing, payload),
    onNativeLeftRelease: (payload?: NativePointerPayload) => onNativeLeftRelease(routing, payload),
    onNativeMouseMove: (payload: NativePointerPayload) => onNativeMouseMove(routing, payload),
    onInputModeChange: () => onInputModeChange(routing),
    onPanelOpened: () => onPanelOpened(routing),
    lastPointer: () => routing.lastPointer,
  }
}

export type NativePointerRouting = ReturnType<typeof useNativePointerRouting>
