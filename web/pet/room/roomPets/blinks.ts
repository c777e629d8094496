// The blink wave: each tick blinks a share of the room's pets, staggered.

import { blinkWave } from '../roomPetGeometry'
import { isDesktopPet, setView, type RoomPetsState } from './roomPets'

export const BLINK_MS = 250

export function cancelBlinks(state: RoomPetsState, id: number): void {
  for (const timer of state.blinkTimers.get(id) ?? []) clearTimeout(timer)
  state.blinkTimers.delete(id)
}

export function onBlinkTick(state: RoomPetsState): void {
  const candidates = state.desktopPets.value
  const wave = blinkWave(state.blinkTick, candidates.length)
  state.blinkTick += 1
  wave.members.forEach((index, k) => {
    const id = candidates[index]!.id
    cancelBlinks(state, id)
    const start = setTimeout(() => {
      if (!isDesktopPet(state, id)) return
      setView(state, id, { faceAction: 2 })
      const end = setTimeout(() => state.views.has(id) && setView(state, id, { faceAction: 1 }), BLINK_MS)
      state.blinkTimers.set(id, [end])
    }, k * wave.staggerMs)
    state.blinkTimers.set(id, [start])
  })
}
