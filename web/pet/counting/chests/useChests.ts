// The two reward chests beside the pet: their countdowns on the server clock,
// which of them are offered, and the opening that spends 1000 clicks and
// shows the reward. The steps beside this file are plain functions over one
// state record; this puts them together for the page, stopped with the scope
// it runs in.

import { getCurrentScope, onScopeDispose, watch } from 'vue'
import { createChestState, ready, type ChestOptions, type ChestSide } from './chests'
import { claimChestReward } from './claim'
import { chestProgress, countdownText, dropLocalCooldowns, refreshChestCountdowns, startCountdown, stopCountdown } from './countdown'
import { disposeChests } from './dispose'

export { CHEST_CLICK_COST, CHEST_TWO_SIDES_FROM, type ChestOptions, type ChestRewardPopup, type ChestSide } from './chests'
export { CHEST_COOLDOWN_MS, CHEST_PRESS_RELEASE_MS, CHEST_PRESS_TO_OPEN_MS } from './claim'
export { CHEST_LONGEST_WAIT_MS, CHEST_TICK_MS } from './countdown'
export { isDuplicateReward, rewardLabelKey } from './rewards'

export function useChests(options: ChestOptions) {
  const state = createChestState(options)
  watch([state.leftAnchorShown, state.rightAnchorShown], () => options.syncHitRegionsAfterPaint())
  const dispose = () => disposeChests(state)
  // On the page the chests stop with its scope; a unit test outside one calls dispose().
  if (getCurrentScope()) onScopeDispose(dispose)

  return {
    sides: state.sides,
    opening: state.opening,
    popups: state.popups,
    loading: state.loading,
    enough: state.enough,
    ready: (side: ChestSide) => ready(state, side),
    leftAnchorShown: state.leftAnchorShown,
    rightAnchorShown: state.rightAnchorShown,
    chestClickable: state.chestClickable,
    progress: (side: ChestSide) => chestProgress(state, side),
    countdownText: (side: ChestSide) => countdownText(state, side),
    refreshChestCountdowns: () => refreshChestCountdowns(state),
    claimChestReward: (side: ChestSide) => claimChestReward(state, side),
    dropLocalCooldowns: () => dropLocalCooldowns(state),
    startCountdown: () => startCountdown(state),
    stopCountdown: () => stopCountdown(state),
    dispose,
  }
}

export type Chests = ReturnType<typeof useChests>
