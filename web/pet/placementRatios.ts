// Where the pet stands as ratios of the range its anchor (the scaling origin)
// may take on the current viewport, so a placement survives another screen
// size; a pet within 3 px of an edge stays on that edge.

import { clampFullscreenDockPosition, MAIN_PET_SCALE_ORIGIN_X, MAIN_PET_SCALE_ORIGIN_Y, type DockPosition, type ScreenSafeInsets } from '../shell/dockGeometry'
import type { MainPetPlacement, PlacementAxis } from './mainPetPlacement'

export const EDGE_STICK_PX = 3
const FAR = 1_000_000

export function axisRatio(value: number, a: number, b: number): PlacementAxis {
  const lo = Math.min(a, b)
  const hi = Math.max(a, b)
  const k = Math.min(hi, Math.max(lo, value))
  return { ratio: hi - lo > 0.1 ? (k - lo) / (hi - lo) : 0, minEdge: k - lo <= EDGE_STICK_PX, maxEdge: hi - k <= EDGE_STICK_PX }
}

export function axisValue(axis: PlacementAxis, a: number, b: number): number {
  const lo = Math.min(a, b)
  const hi = Math.max(a, b)
  if (axis.maxEdge) return hi
  if (axis.minEdge) return lo
  return lo + Math.min(1, Math.max(0, axis.ratio)) * (hi - lo)
}

/** The anchor's range on a viewport, with the raw taskbar insets. */
export function anchorRange(petScale: number, width: number, height: number, insets: ScreenSafeInsets) {
  const far = clampFullscreenDockPosition(-FAR, -FAR, petScale, width, height, insets)
  const near = clampFullscreenDockPosition(FAR, FAR, petScale, width, height, insets)
  const minY = far.top + MAIN_PET_SCALE_ORIGIN_Y
  return {
    minX: far.left + MAIN_PET_SCALE_ORIGIN_X,
    maxX: near.left + MAIN_PET_SCALE_ORIGIN_X,
    minY,
    maxY: Math.max(minY, Math.min(near.top + MAIN_PET_SCALE_ORIGIN_Y, height - insets.bottom)),
  }
}

export function placementOfDock(dock: DockPosition, petScale: number, width: number, height: number, insets: ScreenSafeInsets): MainPetPlacement {
  const r = anchorRange(petScale, width, height, insets)
  return {
    x: axisRatio(dock.left + MAIN_PET_SCALE_ORIGIN_X, r.minX, r.maxX),
    y: axisRatio(dock.top + MAIN_PET_SCALE_ORIGIN_Y, r.minY, r.maxY),
  }
}

export function dockOfPlacement(placement: MainPetPlacement, petScale: number, width: number, height: number, insets: ScreenSafeInsets): DockPosition {
  const r = anchorRange(petScale, width, height, insets)
  return {
    left: axisValue(placement.x, r.minX, r.maxX) - MAIN_PET_SCALE_ORIGIN_X,
    top: axisValue(placement.y, r.minY, r.maxY) - MAIN_PET_SCALE_ORIGIN_Y,
  }
}
