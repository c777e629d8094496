// The chests' pending work stopped: the countdown, the popups and the press
// animation. Harmless to run twice.

import type { ChestState } from './chests'
import { stopCountdown } from './countdown'
import { removePopup } from './rewards'

export function disposeChests(state: ChestState): void {
  stopCountdown(state)
  for (const id of [...state.popupTimers.keys()]) removePopup(state, id)
  state.popups.value = []
  for (const timer of state.animationTimers) clearTimeout(timer)
  state.animationTimers.clear()
}
