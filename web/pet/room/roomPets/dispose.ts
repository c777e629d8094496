// The pets' pending work stopped: the frames, the region sync's window, the
// emotes waiting for a frame and every paw, blink, bubble and hover timer.
// Harmless to run twice.

import { cancelBlinks } from './blinks'
import { clearHover } from './hover'
import type { RoomPetsState } from './roomPets'

export function disposeRoomPets(state: RoomPetsState): void {
  if (state.frame !== null) cancelAnimationFrame(state.frame)
  state.frame = null
  if (state.syncWindow !== null) clearTimeout(state.syncWindow)
  state.syncWindow = null
  if (state.emoteFrame !== null) cancelAnimationFrame(state.emoteFrame)
  state.emoteFrame = null
  state.waitingEmotes.clear()
  for (const timer of state.actionTimers.values()) clearTimeout(timer)
  for (const id of [...state.blinkTimers.keys()]) cancelBlinks(state, id)
  for (const timer of state.bubbleTimers.values()) clearTimeout(timer)
  state.bubbleTimers.clear()
  clearHover(state)
}
