// A member's pet dragged by the pointer routing: it follows by two CSS
// variables, and a drop outside the clamp slides back into it.

import { clampRoomPetPosition } from '../roomPetGeometry'
import { placeRoomPets, syncHitRegions } from './frames'
import { clearHover, updateRoomPetHover } from './hover'
import { isDesktopPet, petScale, setView, viewOf, type RoomPetsState } from './roomPets'
import { clampIn } from './slots'

export const SNAP_CLEAR_MS = 360
export const PLACEMENT_SAVE_AFTER_SNAP_MS = 380
export const MOVE_THRESHOLD_PX = 0.5
export const SNAP_TRANSITION = 'top 0.34s cubic-bezier(0.22, 1.15, 0.36, 1)'

export function beginRoomPetDrag(state: RoomPetsState, id: number, element: Element, x: number, y: number): void {
  const options = state.options
  if (!isDesktopPet(state, id) || options.ownDragging() || options.locked() || options.dragDisabled()) return
  state.snapping.value = null
  clearHover(state)
  const target = element instanceof HTMLElement ? element : null
  target?.style.setProperty('--room-plim-drag-x', '0px')
  target?.style.setProperty('--room-plim-drag-y', '0px')
  const view = viewOf(state, id)
  state.dragging.value = { id, element: target, start: { left: view.left, top: view.top }, pointer: { x, y }, delta: { left: 0, top: 0 } }
  options.setRoomPetDragging(true)
  options.setSwallowMouse(true)
}

export function moveRoomPetDrag(state: RoomPetsState, x: number, y: number): void {
  const drag = state.dragging.value
  if (!drag) return
  if (!isDesktopPet(state, drag.id)) {
    drag.element?.style.removeProperty('--room-plim-drag-x')
    drag.element?.style.removeProperty('--room-plim-drag-y')
    state.dragging.value = null
    state.options.setRoomPetDragging(false)
    return
  }
  const wanted = { left: drag.start.left + x - drag.pointer.x, top: drag.start.top + y - drag.pointer.y }
  const clamped = clampRoomPetPosition(wanted, petScale(state), state.options.viewport())
  drag.delta = { left: clamped.left - drag.start.left, top: clamped.top - drag.start.top }
  drag.element?.style.setProperty('--room-plim-drag-x', `${drag.delta.left}px`)
  drag.element?.style.setProperty('--room-plim-drag-y', `${drag.delta.top}px`)
}

export function endRoomPetDrag(state: RoomPetsState): void {
  const options = state.options
  const drag = state.dragging.value
  if (!drag) return
  state.dragging.value = null
  drag.element?.style.removeProperty('--room-plim-drag-x')
  drag.element?.style.removeProperty('--room-plim-drag-y')
  const drop = { left: drag.start.left + drag.delta.left, top: drag.start.top + drag.delta.top }
  if (Math.abs(drag.delta.left) > MOVE_THRESHOLD_PX || Math.abs(drag.delta.top) > MOVE_THRESHOLD_PX) state.autoSlotted.delete(drag.id)
  const target = clampIn(state, drop)
  let snapped = false
  if (Math.abs(target.top - drop.top) <= MOVE_THRESHOLD_PX) setView(state, drag.id, target)
  else {
    snapped = true
    setView(state, drag.id, drop)
    requestAnimationFrame(() => {
      state.snapping.value = drag.id
      setView(state, drag.id, target)
      setTimeout(() => {
        if (state.snapping.value === drag.id) state.snapping.value = null
        syncHitRegions(state)
      }, SNAP_CLEAR_MS)
    })
  }
  syncHitRegions(state)
  if (snapped) setTimeout(options.schedulePlacementSave, PLACEMENT_SAVE_AFTER_SNAP_MS)
  else options.schedulePlacementSave()
  if (state.lastPointer) updateRoomPetHover(state, state.lastPointer.x, state.lastPointer.y, null)
  if (state.placeDeferred) {
    state.placeDeferred = false
    placeRoomPets(state)
  }
  options.setRoomPetDragging(false)
}
