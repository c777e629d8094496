// The hover fade: a member's pet the pointer rests on for a moment fades.

import { isDesktopPet, isHidden, type RoomPetsState } from './roomPets'

export const HOVER_DWELL_MS = 300

export function clearHover(state: RoomPetsState): void {
  if (state.hoverTimer !== null) clearTimeout(state.hoverTimer)
  state.hoverTimer = null
  state.hoverCandidate = null
  state.hovered.value = null
}

/** The shown pet under a screen point, by the drawn elements. */
export function petUnderPointer(state: RoomPetsState, x: number, y: number): number | null {
  const p = state.options.toPage(x, y)
  for (const pet of state.desktopPets.value) {
    if (!state.positioned.has(pet.id) || isHidden(state, pet.id)) continue
    const element = document.querySelector(`[data-room-plim-id="${pet.id}"]`)
    const rect = element?.getBoundingClientRect()
    if (rect && p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom) return pet.id
  }
  return null
}

export function updateRoomPetHover(state: RoomPetsState, x: number, y: number, memberId: number | null): void {
  const options = state.options
  state.lastPointer = { x, y }
  if (!options.hoverAutoHide() || !options.ownPetVisible() || options.locked() || state.dragging.value) {
    clearHover(state)
    return
  }
  const target = memberId !== null && isDesktopPet(state, memberId) ? memberId : petUnderPointer(state, x, y)
  if (target === null) {
    clearHover(state)
    return
  }
  if (target === state.hovered.value) return
  if (state.hoverCandidate !== target) {
    if (state.hoverTimer !== null) clearTimeout(state.hoverTimer)
    state.hoverTimer = null
  }
  state.hoverCandidate = target
  if (state.hoverTimer !== null) return
  state.hoverTimer = setTimeout(() => {
    state.hoverTimer = null
    const last = state.lastPointer
    const still = last ? (memberId === target ? target : petUnderPointer(state, last.x, last.y)) : null
    if (still === state.hoverCandidate) state.hovered.value = still
  }, HOVER_DWELL_MS)
}
