// Where the members' pets stand: free cells left of the own pet, the dense
// grid from many pets on, always inside the window.

import {
  DENSE_GRID_FROM,
  GRID_CELL,
  clampRoomPetPosition,
  findRoomPetSlots,
  roomPetGrid,
  scaledBox,
  type Box,
  type Point,
} from '../roomPetGeometry'
import { isHidden, petScale, setView, viewOf, type RoomPetsState } from './roomPets'

/** A slot beside the own pet's column, for a pet no free cell was found for. */
export function fallbackSlot(state: RoomPetsState, n: number): Point {
  const { main, wrap } = state.options.ownBoxes()
  const k = wrap && wrap.width > 0 ? wrap.width / 200 : 1
  return { left: (wrap?.left ?? 0) + (GRID_CELL + n * GRID_CELL) * k, top: main?.top ?? wrap?.top ?? 0 }
}

/** The own pet and the shown pets the user put down: cells a slot must keep clear of. */
export function occupiedBoxes(state: RoomPetsState): Box[] {
  const boxes: Box[] = []
  const { main } = state.options.ownBoxes()
  if (main && main.width > 0 && main.height > 0) boxes.push(main)
  for (const pet of state.desktopPets.value) {
    if (!state.positioned.has(pet.id) || state.autoSlotted.has(pet.id) || isHidden(state, pet.id)) continue
    boxes.push(scaledBox(viewOf(state, pet.id), petScale(state)))
  }
  return boxes
}

/** The slots of every desktop pet in order, found in one pass. */
export function roomPetSlots(state: RoomPetsState): Point[] {
  const options = state.options
  const count = state.desktopPets.value.length
  if (count >= DENSE_GRID_FROM) return Array.from({ length: count }, (_, n) => roomPetGrid(n, count, options.viewport(), options.insets()))
  const found = findRoomPetSlots(count, petScale(state), options.viewport(), options.insets(), occupiedBoxes(state))
  return found.map((slot, n) => slot ?? fallbackSlot(state, n))
}

export const clampIn = (state: RoomPetsState, point: Point) =>
  clampRoomPetPosition(point, petScale(state), state.options.viewport(), state.options.insets())

/** Moves the pets standing in found slots to the slots found now. */
export function reslotRoomPets(state: RoomPetsState): void {
  if (state.dragging.value) return
  const slots = roomPetSlots(state)
  state.desktopPets.value.forEach((pet, n) => {
    if (!state.autoSlotted.has(pet.id) || !state.positioned.has(pet.id)) return
    const slot = clampIn(state, slots[n]!)
    const view = viewOf(state, pet.id)
    if (Math.abs(slot.left - view.left) > 0.1 || Math.abs(slot.top - view.top) > 0.1) setView(state, pet.id, slot)
  })
}

/** Places every pet not placed yet, then reslots; a drag defers it to its end. Asks for a region sync. */
export function placeNow(state: RoomPetsState): void {
  if (!state.options.layoutReady()) return
  if (state.dragging.value) {
    state.placeDeferred = true
    return
  }
  let slots: Point[] | null = null
  state.desktopPets.value.forEach((pet, n) => {
    const view = viewOf(state, pet.id)
    if (!state.positioned.has(pet.id) && view.left === 0 && view.top === 0) {
      slots ??= roomPetSlots(state)
      setView(state, pet.id, slots[n]!)
      state.autoSlotted.add(pet.id)
    }
    if (!state.positioned.has(pet.id)) {
      setView(state, pet.id, clampIn(state, viewOf(state, pet.id)))
      state.positioned.add(pet.id)
    }
  })
  reslotRoomPets(state)
  state.syncQueued = true
}
