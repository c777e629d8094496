// Every key, mouse and gamepad press on the desktop becomes one click: keys
// count at their release (a held key counts once), presses at the press. The
// pet answers each with a paw tap, and blinks every 5 s on its own.

import { getCurrentScope, onScopeDispose, ref } from 'vue'
import type { GlobalStore } from '../../models/counting/globalStore'

export const PAW_FRAME_MS = 220
export const BLINK_INTERVAL_MS = 5000
export const BLINK_DURATION_MS = 250
export const F5_THROTTLE_MS = 800
export const SWALLOWED_LEFT_PRESS_KEEP_MS = 400

export type PawSide = 'left' | 'right'

export interface ClickCountingOptions {
  store: GlobalStore
  locked: () => boolean
  /** Development builds only: F5 reloads the page after a save. */
  devtoolsHotkeys: () => boolean
  f5BoundAsShortcut: () => boolean
  /** The room channel's tap signal. */
  syncAction: (side: PawSide) => void
  /** Saves the count, then reloads the page (development F5). */
  saveAndReload: () => void
  now?: () => number
}

interface MouseButtonPayload {
  button?: unknown
  action?: unknown
}

export function useClickCounting(options: ClickCountingOptions) {
  const now = options.now ?? (() => performance.now())
  const bodyFrame = ref(1)
  const headFrame = ref(1)
  const heldKeys = new Set<string>()
  const f5Counted = new Set<string>()
  let nextPaw: PawSide = 'left'
  let pawTimer: ReturnType<typeof setTimeout> | null = null
  let pawUntil = 0
  let blinkTimer: ReturnType<typeof setInterval> | null = null
  let blinkReset: ReturnType<typeof setTimeout> | null = null
  let lastF5At = -Infinity
  /** True while the dock context menu is shown. */
  let menuOpen = false
  let swallowedLeftPress = false
  let swallowTimer: ReturnType<typeof setTimeout> | null = null
  const blinkListeners: Array<() => void> = []

  const count = () => options.store.incrementLocalClickCount()

  function playTapReaction(): void {
    if (options.locked()) return
    const side = nextPaw
    nextPaw = side === 'left' ? 'right' : 'left'
    bodyFrame.value = side === 'left' ? 2 : 3
    keepPawUntil(now() + PAW_FRAME_MS)
    options.syncAction(side)
  }

  // The paw returns to rest PAW_FRAME_MS after the last tap. A burst of taps
  // moves the deadline on; the one timer, when it fires early, waits out the
  // rest instead of being cleared and set again for every key.
  function keepPawUntil(deadline: number): void {
    pawUntil = deadline
    if (pawTimer !== null) return
    const rest = () => {
      const left = pawUntil - now()
      if (left > 0) {
        pawTimer = setTimeout(rest, left)
        return
      }
      pawTimer = null
      bodyFrame.value = 1
    }
    pawTimer = setTimeout(rest, PAW_FRAME_MS)
  }

  const isDevF5 = (key: string) => options.devtoolsHotkeys() && !options.f5BoundAsShortcut() && (key === 'F5' || key === 'f5')

  function countKeyPress(key: string): void {
    if (heldKeys.has(key)) return
    heldKeys.add(key)
    if (options.locked()) return
    playTapReaction()
    if (isDevF5(key) && now() - lastF5At >= F5_THROTTLE_MS) {
      lastF5At = now()
      f5Counted.add(key)
      count()
      options.saveAndReload()
    }
  }

  function countKeyRelease(key: string): void {
    const wasHeld = heldKeys.delete(key)
    const wasF5Counted = f5Counted.delete(key)
    if (!wasHeld && !wasF5Counted) return
    if (options.locked()) return
    if (!wasF5Counted) count()
    bodyFrame.value = 1
  }

  /** A "mouse-button" event; returns true when it was a counted press (the caller routes it). */
  function countMouseButton(payload: MouseButtonPayload): boolean {
    const press = payload?.action === 'press'
    const left = payload?.button === 'left'
    if (!press) {
      if (!options.locked()) bodyFrame.value = 1
      if (left && swallowedLeftPress) clearSwallowed()
      return false
    }
    if (options.locked()) return false
    if (menuOpen) {
      if (left) swallowedLeftPress = true
      return false
    }
    if (left && swallowedLeftPress) return false
    count()
    playTapReaction()
    return true
  }

  function countGlobalClap(): void {
    if (options.locked()) return
    count()
    playTapReaction()
  }

  function countGamepadPress(): void {
    if (options.locked() || menuOpen) return
    count()
    playTapReaction()
  }

  const clearSwallowed = () => {
    swallowedLeftPress = false
    if (swallowTimer !== null) clearTimeout(swallowTimer)
    swallowTimer = null
  }

  /** The dock context menu opened or closed (Part of the pointer routing). */
  function setDockMenuOpen(open: boolean): void {
    menuOpen = open
    if (open) return
    if (swallowTimer !== null) clearTimeout(swallowTimer)
    swallowTimer = setTimeout(() => {
      swallowTimer = null
      swallowedLeftPress = false
    }, SWALLOWED_LEFT_PRESS_KEEP_MS)
  }

  function startBlink(): void {
    if (blinkTimer !== null) return
    blinkTimer = setInterval(() => {
      if (blinkReset !== null) clearTimeout(blinkReset)
      headFrame.value = 2
      for (const listener of blinkListeners) listener()
      blinkReset = setTimeout(() => {
        blinkReset = null
        headFrame.value = 1
      }, BLINK_DURATION_MS)
    }, BLINK_INTERVAL_MS)
  }

  function stopBlink(): void {
    if (blinkTimer !== null) clearInterval(blinkTimer)
    if (blinkReset !== null) clearTimeout(blinkReset)
    blinkTimer = blinkReset = null
    headFrame.value = 1
  }

  function dispose(): void {
    stopBlink()
    if (pawTimer !== null) clearTimeout(pawTimer)
    pawTimer = null
    clearSwallowed()
    heldKeys.clear()
    f5Counted.clear()
  }
  // Built outside any component (a test), the caller disposes itself.
  if (getCurrentScope()) onScopeDispose(dispose)

  return {
    bodyFrame,
    headFrame,
    countKeyPress,
    countKeyRelease,
    countMouseButton,
    countGlobalClap,
    countGamepadPress,
    setDockMenuOpen,
    playTapReaction,
    startBlink,
    stopBlink,
    /** Runs with every blink (the room members' blink wave). */
    onBlink: (listener: () => void) => blinkListeners.push(listener),
    dispose,
  }
}

export type ClickCounting = ReturnType<typeof useClickCounting>
