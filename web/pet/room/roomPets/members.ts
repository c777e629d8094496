// Members arriving on the desktop and leaving it, members a new list no
// longer holds, the user's hide toggle, and the room emptied.

import { findRoomPetSlot } from '../roomPetGeometry'
import { cancelBlinks } from './blinks'
import { placeRoomPets, syncHitRegions } from './frames'
import { isDesktopPet, memberOf, petScale, setView, type RoomPetsState } from './roomPets'
import { fallbackSlot, occupiedBoxes } from './slots'

export function showRoomPet(state: RoomPetsState, memberId: string, kind: 'joined' | 'reconnect' | 'snapshot'): void {
  const options = state.options
  const id = Number(memberId)
  if (!(id > 0) || !options.ownBoxes().wrap) return
  if (kind === 'joined') {
    state.positioned.delete(id)
    state.autoSlotted.delete(id)
  }
  const member = memberOf(state, id)
  if (!member || !member.online) return
  if (state.positioned.has(id) && isDesktopPet(state, id)) {
    syncHitRegions(state)
    return
  }
  if (!member.roleId) return
  state.positioned.delete(id)
  state.autoSlotted.add(id)
  const k = state.desktopPets.value.filter((pet) => pet.id !== id && state.positioned.has(pet.id)).length
  const slot = findRoomPetSlot(k, petScale(state), options.viewport(), options.insets(), occupiedBoxes(state)) ?? fallbackSlot(state, k)
  member.dockVisible = true
  member.dockId = `${id}-dock`
  setView(state, id, { ...slot, action: 1, faceAction: 1, emotionBubbles: [] })
  syncHitRegions(state)
  placeRoomPets(state)
}

/** Everything the page keeps of one member's pet, gone: a member who comes back starts afresh. */
function forgetRoomPet(state: RoomPetsState, id: number): void {
  state.positioned.delete(id)
  state.autoSlotted.delete(id)
  state.userHidden.delete(id)
  state.pawSide.delete(id)
  clearTimeout(state.actionTimers.get(id))
  state.actionTimers.delete(id)
  cancelBlinks(state, id)
  state.waitingEmotes.delete(id)
  state.views.delete(id)
}

export function hideRoomPet(state: RoomPetsState, memberId: string, kind: 'left' | 'offline'): void {
  const id = Number(memberId)
  state.userHidden.delete(id)
  clearTimeout(state.actionTimers.get(id))
  state.actionTimers.delete(id)
  const member = memberOf(state, id)
  if (member) member.dockVisible = false
  if (state.views.has(id)) setView(state, id, { action: 1, emotionBubbles: [] })
  if (kind === 'left') forgetRoomPet(state, id)
  syncHitRegions(state)
  placeRoomPets(state)
}

/**
 * Drops the records of members the list no longer holds: a new snapshot
 * replaces the list whole and says nothing of those it leaves out.
 */
export function forgetGoneMembers(state: RoomPetsState): void {
  const listed = new Set(state.options.members.value.map((member) => member.id))
  const kept = [state.views.keys(), state.positioned, state.autoSlotted, state.userHidden, state.pawSide.keys(), state.actionTimers.keys(), state.blinkTimers.keys()]
  const gone = new Set<number>()
  for (const ids of kept) for (const id of ids) if (!listed.has(id)) gone.add(id)
  for (const id of gone) forgetRoomPet(state, id)
}

export function clearRoomPets(state: RoomPetsState): void {
  for (const timer of state.actionTimers.values()) clearTimeout(timer)
  state.actionTimers.clear()
  for (const id of [...state.blinkTimers.keys()]) cancelBlinks(state, id)
  state.positioned.clear()
  state.autoSlotted.clear()
  state.userHidden.clear()
  state.pawSide.clear()
  for (const member of state.options.members.value) member.dockVisible = false
  for (const id of [...state.views.keys()]) setView(state, id, { action: 1, emotionBubbles: [] })
  syncHitRegions(state)
}

export function toggleRoomMember(state: RoomPetsState, id: number): void {
  if (!(id > 0) || state.options.onlyShowSelf()) return
  const member = memberOf(state, id)
  if (!member || !member.online || id === state.options.ownId() || !isDesktopPet(state, id)) return
  if (state.userHidden.has(id)) state.userHidden.delete(id)
  else state.userHidden.add(id)
  syncHitRegions(state)
}
