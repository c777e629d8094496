// A routed press or release, at the last pointer position: a chest, a
// button (an emote dot is pressed and clicked on release), a room member's
// pet (by the overlay's member id or under the point), the own pet's drag,
// or the dock menu on a right press. Nothing while the pet is hidden or
// passes input through, or the update lock holds; only enabled chests in
// chest-only input.

import { readFlag } from '../flag'
import { openDockMenu } from './dockMenu'
import { click, dispatchPointer, memberElement } from './pageTargets'
import { memberIdOf, petShown, type PagePoint, type PointerRouting } from './routing'
import { setSwallowMouse } from './swallow'
import { pagePoint } from './windowOrigin'

function startMemberDrag(routing: PointerRouting, id: number, element: Element, p: PagePoint): void {
  const room = routing.options.room
  if (room?.isDesktopPet(id)) room.beginRoomPetDrag(id, element, p.x, p.y)
}

async function pressChest(routing: PointerRouting, x: number, y: number): Promise<void> {
  const p = await pagePoint(routing, x, y)
  const chest = p ? document.elementFromPoint(p.x, p.y)?.closest('.reward-btn') : null
  if (chest instanceof HTMLButtonElement && !chest.disabled) {
    void setSwallowMouse(routing, true)
    chest.click()
  }
}

async function pressLeft(routing: PointerRouting, x: number, y: number, memberId: number | null): Promise<void> {
  const { options, dockMenu } = routing
  if (dockMenu.open || dockMenu.swallowedLeftPress) return
  const p = await pagePoint(routing, x, y)
  if (!p) return
  if (memberId !== null) {
    const element = memberElement(memberId)
    if (element && options.room?.isDesktopPet(memberId)) {
      void setSwallowMouse(routing, true)
      startMemberDrag(routing, memberId, element, p)
      return
    }
  }
  const element = document.elementFromPoint(p.x, p.y)
  if (!element) return
  const buttonElement = element.closest('button')
  if (buttonElement) {
    void setSwallowMouse(routing, true)
    if (buttonElement.matches('.emotion-dot')) {
      routing.pressedDot = buttonElement
      dispatchPointer('pointerdown', buttonElement, p)
    } else {
      click(buttonElement)
    }
    return
  }
  const member = element.closest('[data-room-plim-id]')
  if (member) {
    const id = memberIdOf(Number(member.getAttribute('data-room-plim-id')))
    if (id !== null && options.room?.isDesktopPet(id)) {
      void setSwallowMouse(routing, true)
      startMemberDrag(routing, id, member, p)
    }
    return
  }
  if (element.closest('.pet-dock-content')) {
    void setSwallowMouse(routing, true)
    options.dock.beginDockPointerAt(p.x, p.y)
  }
}

export async function routeNativePointer(routing: PointerRouting, button: string, action: string, x: number, y: number, memberId: number | null): Promise<void> {
  const options = routing.options
  if (!petShown(routing) || options.isForceUpdateLocked() || readFlag(options.windowPassthrough)) return
  if (readFlag(options.chestOnlyInput)) {
    if (button === 'left' && action === 'press') await pressChest(routing, x, y)
    return
  }
  if (button === 'left' && action === 'press') return pressLeft(routing, x, y, memberId)
  const p = await pagePoint(routing, x, y)
  if (!p) return
  if (button === 'left' && action === 'release' && routing.pressedDot) {
    const dot = routing.pressedDot
    routing.pressedDot = null
    dispatchPointer('pointerup', dot, p)
    click(dot)
    return
  }
  if (button === 'right' && action === 'press' && document.elementFromPoint(p.x, p.y)?.closest('.pet-dock')) {
    await openDockMenu(routing, p.x, p.y)
  }
}
