// A member's taps and desktop state: a paw frame for a moment, left and
// right in turn.

import type { RoomDesktopChange } from '../../../services/roomMessages'
import { memberOf, setView, type RoomPetsState } from './roomPets'

export const PAW_FRAME_MS = 220

export function showPaw(state: RoomPetsState, id: number, action: number): void {
  if (!memberOf(state, id)) return
  clearTimeout(state.actionTimers.get(id))
  setView(state, id, { action })
  state.actionTimers.set(
    id,
    setTimeout(() => {
      state.actionTimers.delete(id)
      if (state.views.has(id)) setView(state, id, { action: 1 })
    }, PAW_FRAME_MS),
  )
}

export function onRemoteAction(state: RoomPetsState, memberId: string): void {
  const id = Number(memberId)
  // A tap of an id that is no member keeps no record: nothing would remove it.
  if (!memberOf(state, id)) return
  const side = state.pawSide.get(id) ?? 'left'
  state.pawSide.set(id, side === 'left' ? 'right' : 'left')
  showPaw(state, id, side === 'left' ? 2 : 3)
}

/** A desktop-state change of another member (the own pet's is the page's). */
export function onMemberDesktopChange(state: RoomPetsState, change: RoomDesktopChange): void {
  if (change.memberId === state.options.ownId() || !change.desktopStateChanged) return
  if (change.desktopState === 'left' || change.desktopState === 'right') showPaw(state, change.memberId, change.desktopState === 'left' ? 2 : 3)
  else if (change.desktopState === 'idle' && memberOf(state, change.memberId)) {
    clearTimeout(state.actionTimers.get(change.memberId))
    setView(state, change.memberId, { action: 1 })
  }
}
