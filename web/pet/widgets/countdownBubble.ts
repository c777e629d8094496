// The countdown bubble's arithmetic: progress clamped to 0..1 and ids that
// are safe inside url(#...) references.

export function clampBubbleProgress(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0
  return Math.min(1, Math.max(0, value))
}

export function bubbleElementId(prefix: string, id: string): string {
  return `${prefix}${id.replace(/[^A-Za-z0-9_-]/g, '')}`
}

/** The remaining time as minutes and seconds, each at least two digits ("30:00", "120:05"). */
export function formatCountdown(remainingMs: number): string {
  const seconds = Math.ceil(Math.max(0, remainingMs) / 1000)
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${pad(Math.floor(seconds / 60))}:${pad(seconds % 60)}`
}

/** The smallest change of the drawn dash (in hundredths of the outline) worth animating: about a pixel at the bubble's size. */
export const DASH_STEP_WORTH_ANIMATING = 1

/**
 * Whether a progress change gets the dash transition. A 30-minute countdown
 * moves the dash by a twentieth of a pixel each second; animating that would
 * repaint the filtered outline at full frame rate for the whole cooldown
 * without a visible change, so only a visible step is animated.
 */
export function animatesDashStep(previous: number, next: number): boolean {
  return Math.abs(next - previous) * 100 >= DASH_STEP_WORTH_ANIMATING
}
