// Where the pet dock sits inside the full-monitor pet window. The dock box is
// placed at (left, top) in page pixels and scaled by s = petScale / 100 about
// the bottom centre of its pet column, (124, 331) in box coordinates, so the
// content bottom stays at top + 331 at every scale.

import { clampPetScale } from './desktopSettings'

export const MAIN_PET_CONTENT_PADDING = 16
export const MAIN_PET_DOCK_PADDING_LEFT = 24
export const MAIN_PET_DOCK_CONTENT_W = 200
export const MAIN_PET_DOCK_CONTENT_H = 211
export const MAIN_PET_PEAK_HEADROOM = 120
export const MAIN_PET_SCALE_ORIGIN_X = MAIN_PET_DOCK_PADDING_LEFT + MAIN_PET_DOCK_CONTENT_W / 2
export const MAIN_PET_SCALE_ORIGIN_Y = MAIN_PET_PEAK_HEADROOM + MAIN_PET_DOCK_CONTENT_H
export const MAIN_PET_DOCK_LAYOUT_W = MAIN_PET_DOCK_PADDING_LEFT + MAIN_PET_DOCK_CONTENT_W + 48
export const MAIN_PET_TASKBAR_BOTTOM_INSET = 48

export interface ScreenSafeInsets {
  left: number
  top: number
  right: number
  bottom: number
}

export const DEFAULT_SCREEN_SAFE_INSETS: Readonly<ScreenSafeInsets> = Object.freeze({
  left: 0,
  top: 0,
  right: 0,
  bottom: MAIN_PET_TASKBAR_BOTTOM_INSET,
})

const NO_INSETS: Readonly<ScreenSafeInsets> = Object.freeze({ left: 0, top: 0, right: 0, bottom: 0 })

export interface DockPosition {
  left: number
  top: number
}

const ORIGIN_X = MAIN_PET_SCALE_ORIGIN_X
const ORIGIN_Y = MAIN_PET_SCALE_ORIGIN_Y
/** Right of the scale origin: the rest of the pet column and the right padding. */
const RIGHT_OF_ORIGIN = MAIN_PET_DOCK_LAYOUT_W - ORIGIN_X

/** The content bottom (bottom of the pet column) of a dock placed at `top`. */
export function fullscreenContentBottomY(top: number): number {
  return top + ORIGIN_Y
}

export function dockTopForContentBottomAt(y: number): number {
  return y - ORIGIN_Y
}

/** Scale factor for placement: like `clampPetScale`, with a non-positive or non-finite value read as 100 %. */
function placementScale(petScale: unknown): number {
  if (typeof petScale !== 'number' || !Number.isFinite(petScale) || petScale <= 0) return 1
  return clampPetScale(petScale) / 100
}

function safeInsets(insets: Partial<ScreenSafeInsets> | null | undefined, fallback: Readonly<ScreenSafeInsets>): ScreenSafeInsets {
  const source = insets ?? fallback
  const side = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? Math.max(0, value) : 0)
  return { left: side(source.left), top: side(source.top), right: side(source.right), bottom: side(source.bottom) }
}

function innerSize(): { width: number; height: number } {
  if (typeof window === 'undefined') return { width: 0, height: 0 }
  return { width: window.innerWidth, height: window.innerHeight }
}

/** The dock position at which the scaled box's top-left corner lies at (16, 16). */
export function mainPetDockLayoutOrigin(petScale: unknown): DockPosition {
  const s = clampPetScale(petScale) / 100
  return {
    left: MAIN_PET_CONTENT_PADDING + ORIGIN_X * (s - 1),
    top: MAIN_PET_CONTENT_PADDING + ORIGIN_Y * (s - 1),
  }
}

/**
 * The dock position for a corner: 16 px from the safe area's left, right and
 * top edges; in the bottom corners the content bottom rests on the safe
 * area's bottom. When the viewport is too narrow the left edge wins.
 */
export function mainPetDockOriginForFullscreenCorner(
  position: unknown,
  petScale: unknown,
  viewportWidth: number,
  viewportHeight: number,
  insets: Partial<ScreenSafeInsets> | null = DEFAULT_SCREEN_SAFE_INSETS,
): DockPosition {
  const s = placementScale(petScale)
  const inset = safeInsets(insets, DEFAULT_SCREEN_SAFE_INSETS)
  const shift = (boxLeft: number) => boxLeft - ORIGIN_X * (1 - s)
  const leftEdge = shift(inset.left + MAIN_PET_CONTENT_PADDING)
  const rightEdge = shift(
    Math.max(inset.left + MAIN_PET_CONTENT_PADDING, viewportWidth - inset.right - MAIN_PET_CONTENT_PADDING - MAIN_PET_DOCK_LAYOUT_W * s),
  )
  const topEdge = inset.top + MAIN_PET_CONTENT_PADDING - ORIGIN_Y * (1 - s)
  const bottomEdge = Math.min(viewportHeight - inset.bottom - ORIGIN_Y, viewportHeight - ORIGIN_Y)
  switch (position) {
    case 'topRight':
      return { left: rightEdge, top: topEdge }
    case 'bottomLeft':
      return { left: leftEdge, top: bottomEdge }
    case 'bottomRight':
      return { left: rightEdge, top: bottomEdge }
    default:
      return { left: leftEdge, top: topEdge }
  }
}

/**
 * Keeps the scaled box inside the safe area horizontally, the top of the pet
 * column (not its headroom) below the safe area's top and the content bottom
 * above its bottom. An axis too small for the box centres it.
 */
export function clampFullscreenDockPosition(
  left: number,
  top: number,
  petScale: unknown,
  viewportWidth: number = innerSize().width,
  viewportHeight: number = innerSize().height,
  insets: Partial<ScreenSafeInsets> | null = NO_INSETS,
): DockPosition {
  if (!(viewportWidth > 0) || !(viewportHeight > 0)) return { left, top }
  const s = placementScale(petScale)
  const inset = safeInsets(insets, NO_INSETS)
  let minLeft = inset.left - ORIGIN_X * (1 - s)
  let maxLeft = viewportWidth - inset.right - ORIGIN_X - RIGHT_OF_ORIGIN * s
  let minTop = inset.top - ORIGIN_Y * (1 - s) - MAIN_PET_PEAK_HEADROOM * s
  let maxTop = viewportHeight - inset.bottom - ORIGIN_Y
  if (minLeft > maxLeft) minLeft = maxLeft = (minLeft + maxLeft) / 2
  if (minTop > maxTop) minTop = maxTop = (minTop + maxTop) / 2
  return {
    left: Math.min(maxLeft, Math.max(minLeft, left)),
    top: Math.min(maxTop, Math.max(minTop, top)),
  }
}

/** Clamps, then lifts the dock so that its content bottom rests on the taskbar when it reaches below it. */
export function snapFullscreenDockAboveTaskbar(
  left: number,
  top: number,
  petScale: unknown,
  viewportWidth: number = innerSize().width,
  viewportHeight: number = innerSize().height,
  insets: Partial<ScreenSafeInsets> | null = DEFAULT_SCREEN_SAFE_INSETS,
): DockPosition & { snapped: boolean } {
  const inset = safeInsets(insets, DEFAULT_SCREEN_SAFE_INSETS)
  const placed = clampFullscreenDockPosition(left, top, petScale, viewportWidth, viewportHeight, inset)
  if (!(viewportHeight > 0)) return { ...placed, snapped: false }
  const bottomLimit = viewportHeight - inset.bottom
  if (fullscreenContentBottomY(placed.top) <= bottomLimit + 0.5) return { ...placed, snapped: false }
  const lifted = clampFullscreenDockPosition(placed.left, dockTopForContentBottomAt(bottomLimit), petScale, viewportWidth, viewportHeight, inset)
  return { ...lifted, snapped: true }
}
