// The pet follows the pet scale other windows broadcast (the settings tab's
// slider): each value rescales the pet at once, while the relayout of the pet
// window (the dock kept inside it, the hit regions) waits for a slider drag
// to end, then runs once for the last value.

import { clampPetScale } from '../shell/desktopSettings'

export interface PetScaleFollowerDeps {
  /** The scale the pet is drawn at now (percent). */
  currentScale(): number
  applyPetScale(percent: number): void
  relayout(percent: number): void
}

export function createPetScaleFollower(deps: PetScaleFollowerDeps) {
  let dragging = false
  let pending: number | null = null
  return {
    scale(percent: number): void {
      const scale = clampPetScale(percent)
      // The page hears its own broadcasts too (the tray's choice): drawn already.
      if (scale === deps.currentScale() && pending === null) return
      deps.applyPetScale(scale)
      if (dragging) pending = scale
      else deps.relayout(scale)
    },
    drag(active: boolean): void {
      dragging = active
      if (active || pending === null) return
      const scale = pending
      pending = null
      deps.relayout(scale)
    },
  }
}
