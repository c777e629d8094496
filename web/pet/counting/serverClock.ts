// The service's clock as the chests see it: the last accepted server time
// advanced by the monotonic time since, or the local wall clock before any.

let serverTime: number | null = null
let takenAt = 0

/** Accepts a finite server time above 0; false (and nothing changed) for anything else. */
export function syncServerClock(value: unknown, monotonicNow: number = performance.now()): boolean {
  if (typeof value !== 'number' || !Number.isFinite(value) || value <= 0) return false
  serverTime = value
  takenAt = monotonicNow
  return true
}

export function serverNow(monotonicNow: number = performance.now()): number {
  return serverTime === null ? Date.now() : serverTime + (monotonicNow - takenAt)
}

export function resetServerClockForTests(): void {
  serverTime = null
  takenAt = 0
}
