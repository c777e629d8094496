// The chests' countdowns on the server clock (a local end after an opening).
// The countdown ticks every second only while a bubble shows it. Otherwise
// one timer waits for the nearest cooldown's end, when a chest comes back.

import { watch } from 'vue'
import { formatCountdown } from '../../widgets/countdownBubble'
import { CHEST_SIDES, ready, type ChestSide, type ChestState } from './chests'

export const CHEST_TICK_MS = 1000
/** The longest a hidden countdown sleeps before looking at the clock again. */
export const CHEST_LONGEST_WAIT_MS = 600_000

export function refreshChestCountdowns(state: ChestState): void {
  const { store, sides, options } = state
  if (!store.isLoggedIn) {
    for (const side of CHEST_SIDES) Object.assign(sides[side], { remaining: 0, denominator: 0 })
    return
  }
  if (!options.serverTimeConfirmed()) return
  const now = options.serverNow()
  for (const side of CHEST_SIDES) {
    const sideState = sides[side]
    let remaining: number
    if (sideState.localCooldownEnd !== null) {
      remaining = Math.max(0, sideState.localCooldownEnd - state.monotonicNow())
    } else {
      const raw = Number(store.userInfo?.[`${side}_treasure_chest`])
      const from = Number.isFinite(raw) && raw > 0 ? Math.floor(raw) : 0
      remaining = Math.max(0, from - now)
    }
    sideState.remaining = remaining
    if (remaining <= 0) sideState.denominator = 0
    else if (sideState.denominator === 0 || remaining > sideState.denominator + 500) sideState.denominator = remaining
  }
}

function clearCountdownTimer(state: ChestState): void {
  if (state.countdownTimer !== null) clearTimeout(state.countdownTimer)
  state.countdownTimer = null
}

function armCountdown(state: ChestState): void {
  clearCountdownTimer(state)
  if (!state.countdownRunning || !state.store.isLoggedIn) return
  let wait = CHEST_TICK_MS
  if (!state.bubbleShown.value) {
    const pending = [state.sides.left.remaining, state.sides.right.remaining].filter((ms) => ms > 0)
    if (pending.length === 0) return
    wait = Math.min(Math.max(Math.min(...pending), 1), CHEST_LONGEST_WAIT_MS)
  }
  state.countdownTimer = setTimeout(() => {
    state.countdownTimer = null
    refreshChestCountdowns(state)
    armCountdown(state)
  }, wait)
}

export function startCountdown(state: ChestState): void {
  const { store, sides, options } = state
  stopCountdown(state)
  state.countdownRunning = true
  // What moves a cooldown's end: the login, the user's chest times, the server clock, an opening.
  state.stopCountdownWatch = watch(
    () => [
      store.isLoggedIn,
      store.userInfo?.left_treasure_chest,
      store.userInfo?.right_treasure_chest,
      options.serverTimeConfirmed(),
      sides.left.localCooldownEnd,
      sides.right.localCooldownEnd,
      state.bubbleShown.value,
    ],
    () => {
      refreshChestCountdowns(state)
      armCountdown(state)
    },
  )
  refreshChestCountdowns(state)
  armCountdown(state)
}

export function stopCountdown(state: ChestState): void {
  state.countdownRunning = false
  state.stopCountdownWatch?.()
  state.stopCountdownWatch = null
  clearCountdownTimer(state)
}

/** Forgets both local cooldowns (a change of the login state). */
export function dropLocalCooldowns(state: ChestState): void {
  state.sides.left.localCooldownEnd = null
  state.sides.right.localCooldownEnd = null
}

/** The share of the cooldown still to run, 0 when there is none. */
export function chestProgress(state: ChestState, side: ChestSide): number {
  const { remaining, denominator } = state.sides[side]
  return remaining > 0 && denominator > 0 ? Math.min(1, Math.max(0, remaining / denominator)) : 0
}

export const countdownText = (state: ChestState, side: ChestSide) =>
  !state.store.isLoggedIn || ready(state, side) ? '' : formatCountdown(state.sides[side].remaining)
