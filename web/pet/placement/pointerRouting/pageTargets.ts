// What lies under a page point, and the events the routing gives it: the
// page's own elements never see the real mouse.

import { petShown, type PagePoint, type PointerRouting } from './routing'

/** On the own pet's body or its info, while it is shown. */
export function overOwnPet(routing: PointerRouting, p: PagePoint): boolean {
  const dock = routing.options.petDockRef.value
  if (!dock || !petShown(routing)) return false
  for (const element of dock.querySelectorAll('.plim-wrap, .pet-info-container')) {
    const box = element.getBoundingClientRect()
    if (box.width > 0 && box.height > 0 && p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom)
      return true
  }
  return false
}

export function memberElement(id: number): Element | null {
  return document.querySelector(`[data-room-plim-id="${id}"]`)
}

/** A primary-button pointer event at the point, as a real press would give. */
export function dispatchPointer(type: 'pointerdown' | 'pointerup', target: Element, p: PagePoint): void {
  target.dispatchEvent(
    new PointerEvent(type, {
      bubbles: true,
      cancelable: true,
      composed: true,
      pointerId: 1,
      pointerType: 'mouse',
      button: 0,
      buttons: type === 'pointerdown' ? 1 : 0,
      clientX: p.x,
      clientY: p.y,
    }),
  )
}

export function click(element: Element): void {
  if (element instanceof HTMLElement) element.click()
  else element.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))
}
