// The type tabs' highlight as a pure function of time: a travel phase that
// moves and stretches it, then a damped settle back to scale 1.

export const MIN_HIGHLIGHT_WIDTH = 36
export const SETTLE_MS = 292
const STRETCH_X = 0.22
const SQUASH_Y = 0.16
const STRETCH_SHARE = 0.32

export interface HighlightPose {
  centre: number
  width: number
  sx: number
  sy: number
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value))

export function travelDuration(centreDistance: number): number {
  return clamp(175 + 0.331 * Math.abs(centreDistance), 215, 452)
}

export function easeInOutCubic(p: number): number {
  return p < 0.5 ? 4 * p * p * p : 1 - (-2 * p + 2) ** 3 / 2
}

/** The target of a tab: its centre and width, the width at least the minimum. */
export function tabTarget(tabLeft: number, tabWidth: number): { centre: number; width: number } {
  const width = Math.max(tabWidth, MIN_HIGHLIGHT_WIDTH)
  return { centre: tabLeft + width / 2, width }
}

/** Whether a target is close enough to jump to instead of animating. */
export function isNegligibleMove(from: { centre: number; width: number }, to: { centre: number; width: number }): boolean {
  return Math.abs(from.centre - to.centre) < 0.5 && Math.abs(from.width - to.width) < 0.5
}

/** The pose `elapsed` ms after a travel from `from` to `to` began; `done` once settled. */
export function highlightPoseAt(from: { centre: number; width: number }, to: { centre: number; width: number }, elapsed: number): HighlightPose & { done: boolean } {
  const travel = travelDuration(to.centre - from.centre)
  const t = Math.max(0, elapsed)
  if (t < travel) {
    const p = t / travel
    const e = easeInOutCubic(p)
    const s = Math.sin((clamp(p / STRETCH_SHARE, 0, 1) * Math.PI) / 2)
    return { centre: from.centre + (to.centre - from.centre) * e, width: from.width + (to.width - from.width) * e, sx: 1 + STRETCH_X * s, sy: 1 - SQUASH_Y * s, done: false }
  }
  // The stretch is full by the end of the travel.
  const sx0 = 1 + STRETCH_X
  const sy0 = 1 - SQUASH_Y
  const settled = t - travel
  if (settled >= SETTLE_MS) return { ...to, sx: 1, sy: 1, done: true }
  const p = settled / SETTLE_MS
  const k = Math.exp(-2.6 * p) * Math.cos(2.75 * Math.PI * p)
  return { ...to, sx: 1 + (sx0 - 1) * k, sy: 1 - (1 - sy0) * k, done: false }
}

/** Where to draw a pose: its left edge (clamped into the bar when the bar's width is known) and width. */
export function placeHighlight(pose: HighlightPose, barWidth: number | null): { left: number; width: number } {
  const width = Math.max(pose.width, MIN_HIGHLIGHT_WIDTH)
  let left = pose.centre - width / 2
  if (barWidth !== null && Number.isFinite(barWidth) && barWidth > 0) {
    const e = (width * Math.max(0, pose.sx - 1)) / 2
    left = clamp(left, -e, barWidth - width + e)
  }
  return { left, width }
}

/** Placement of the role filter's popup inside the filter bar. */
export function rolePopupPlacement(input: { barWidth: number; selectLeft: number; selectWidth: number }): { width: number; left: number; arrow: number } {
  const width = Math.min(567, input.barWidth)
  const centre = input.selectLeft + input.selectWidth / 2
  const left = clamp(centre - width / 2, 0, Math.max(0, input.barWidth - width))
  const arrow = clamp(centre - left - 11, 18, width - 40)
  return { width, left: left - input.selectLeft, arrow }
}
