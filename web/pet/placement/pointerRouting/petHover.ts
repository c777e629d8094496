// The pointer-over-pet flag: false while the dock menu is open or the pet is
// hidden; a test that had to wait for the window's origin is dropped when
// the dock menu or the panel opened meanwhile.

import { overOwnPet } from './pageTargets'
import { petShown, type PointerRouting } from './routing'
import { refreshWindowOrigin, screenToPage } from './windowOrigin'

export function setPointerOverPet(routing: PointerRouting, value: boolean): void {
  if (routing.pointerOverPet.value !== value) routing.pointerOverPet.value = value
}

export async function updatePetHoverFlag(routing: PointerRouting, x: number, y: number): Promise<void> {
  const dockMenu = routing.dockMenu
  if (dockMenu.open || !petShown(routing)) return setPointerOverPet(routing, false)
  if (!routing.origin) {
    const generation = routing.hoverGeneration
    await refreshWindowOrigin(routing)
    if (generation !== routing.hoverGeneration || dockMenu.open) return
  }
  const p = screenToPage(routing, x, y)
  setPointerOverPet(routing, p !== null && overOwnPet(routing, p))
}

/** The panel opened: hover tests of before are dropped. */
export function onPanelOpened(routing: PointerRouting): Promise<void> {
  routing.hoverGeneration += 1
  return updatePetHoverFlag(routing, routing.lastPointer.x, routing.lastPointer.y)
}
