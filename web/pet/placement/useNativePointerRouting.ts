// The pet page's web content never takes the mouse: the native side reports
// the pointer ("mouse-move", "mouse-button", from the input hook or, over the
// pet, from the native input overlay with a room member's id). This turns
// those screen-pixel events into actions on the page's elements, asks for the
// cursor shape and for holding the mouse during gestures, and keeps the
// pointer-over-pet flag. The steps live in `pointerRouting/`, each a plain
// function over one state record; this puts them together for the page.

import { updateNativeCursor } from './pointerRouting/cursor'
import { openDockMenu } from './pointerRouting/dockMenu'
import { onPanelOpened, updatePetHoverFlag } from './pointerRouting/petHover'
import { routeNativePointer } from './pointerRouting/presses'
import { onInputModeChange, onNativeLeftRelease, onNativeMouseMove, onNativePress } from './pointerRouting/reports'
import { createPointerRouting, type NativePointerPayload, type NativePointerRoutingOptions } from './pointerRouting/routing'
import { setSwallowMouse } from './pointerRouting/swallow'
import { invalidateWindowOrigin, refreshWindowOrigin, screenToPage } from './pointerRouting/windowOrigin'

export { POINTER_TARGETS } from './pointerRouting/cursor'
export { SWALLOWED_PRESS_KEEP_MS } from './pointerRouting/dockMenu'
export { SWALLOW_FAILURE_INTERVAL_MS } from './pointerRouting/swallow'
export { WINDOW_ORIGIN_MAX_AGE_MS } from './pointerRouting/windowOrigin'
export type { DockMenuFlags, NativeCursorKind, NativePointerPayload, NativePointerRoutingOptions } from './pointerRouting/routing'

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
