// The room members' pets beside the own pet: their slots, frames and
// bubbles, the drag started by the pointer routing, the hover fade, the
// user's hide toggle and the blink wave. The room channel owns the member
// list; this owns each member pet's place and looks on the page. The steps
// live in `roomPets/`, each a plain function over one state record; this
// puts them together for the page, stopped with the scope it runs in.

import { getCurrentScope, onScopeDispose, watch } from 'vue'
import type { RoomDesktopChange } from '../../services/roomMessages'
import { onBlinkTick } from './roomPets/blinks'
import { onRemoteEmotion } from './roomPets/bubbles'
import { disposeRoomPets } from './roomPets/dispose'
import { beginRoomPetDrag, endRoomPetDrag, moveRoomPetDrag } from './roomPets/drag'
import { placeRoomPets } from './roomPets/frames'
import { clearHover, updateRoomPetHover } from './roomPets/hover'
import { clearRoomPets, forgetGoneMembers, hideRoomPet, showRoomPet, toggleRoomMember } from './roomPets/members'
import { onMemberDesktopChange, onRemoteAction } from './roomPets/paws'
import { createRoomPetsState, isDesktopPet, isHidden, type RoomPetsOptions } from './roomPets/roomPets'

export { BLINK_MS } from './roomPets/blinks'
export { BUBBLE_LIFE_MS, MEMBER_BUBBLE_LIMIT } from './roomPets/bubbles'
export { MOVE_THRESHOLD_PX, PLACEMENT_SAVE_AFTER_SNAP_MS, SNAP_CLEAR_MS, SNAP_TRANSITION } from './roomPets/drag'
export { REGION_SYNC_WINDOW_MS } from './roomPets/frames'
export { HOVER_DWELL_MS } from './roomPets/hover'
export { PAW_FRAME_MS } from './roomPets/paws'
export type { EmoteBubble, RoomPetView, RoomPetsOptions } from './roomPets/roomPets'

export function useRoomPets(options: RoomPetsOptions) {
  const state = createRoomPetsState(options)
  const isPet = (id: number) => isDesktopPet(state, id)
  // Each new member list, at once: a snapshot that leaves members out says nothing else of them.
  const stopForgetting = watch(options.members, () => forgetGoneMembers(state), { flush: 'sync' })
  const dispose = () => {
    stopForgetting()
    disposeRoomPets(state)
  }
  // On the page the pets stop with its scope; a unit test outside one calls dispose().
  if (getCurrentScope()) onScopeDispose(dispose)

  return {
    views: state.views,
    positioned: state.positioned,
    userHidden: state.userHidden,
    hovered: state.hovered,
    dragging: state.dragging,
    snapping: state.snapping,
    desktopPets: state.desktopPets,
    isHidden: (id: number) => isHidden(state, id),
    isDesktopPet: isPet,
    placeRoomPets: () => placeRoomPets(state),
    showRoomPet: (memberId: string, kind: 'joined' | 'reconnect' | 'snapshot') => showRoomPet(state, memberId, kind),
    hideRoomPet: (memberId: string, kind: 'left' | 'offline') => hideRoomPet(state, memberId, kind),
    clearRoomPets: () => clearRoomPets(state),
    toggleRoomMember: (id: number) => toggleRoomMember(state, id),
    onRemoteAction: (memberId: string) => onRemoteAction(state, memberId),
    onRemoteEmotion: (memberId: string, emote: string) => onRemoteEmotion(state, memberId, emote),
    onMemberDesktopChange: (change: RoomDesktopChange) => onMemberDesktopChange(state, change),
    onBlinkTick: () => onBlinkTick(state),
    /** What the pointer routing drives. */
    pointer: {
      isDesktopPet: isPet,
      beginRoomPetDrag: (id: number, element: Element, x: number, y: number) => beginRoomPetDrag(state, id, element, x, y),
      moveRoomPetDrag: (x: number, y: number) => moveRoomPetDrag(state, x, y),
      endRoomPetDrag: () => endRoomPetDrag(state),
      isDraggingRoomPet: () => state.dragging.value !== null,
      updateRoomPetHover: (x: number, y: number, memberId: number | null) => updateRoomPetHover(state, x, y, memberId),
    },
    clearHover: () => clearHover(state),
    dispose,
  }
}

export type RoomPets = ReturnType<typeof useRoomPets>
