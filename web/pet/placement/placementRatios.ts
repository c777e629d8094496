// Where the own pet stands, as ratios of the range its anchor point may take
// on the current viewport, so that a stored place fits any screen size and a
// pet parked at an edge comes back to that edge.

import {
  clampFullscreenDockPosition,
  MAIN_PET_SCALE_ORIGIN_X,
  MAIN_PET_SCALE_ORIGIN_Y,
  type DockPosition,
  type ScreenSafeInsets,
} from '../../shell/dockGeometry'
import type { MainPetPlacement, PlacementAxis } from './mainPetPlacement'

/** Within this many pixels of a range's end the anchor counts as on that edge. */
export const PLACEMENT_EDGE_PX = 3
const FAR = 1_000_000

export interface AnchorRange {
  minX: number
  maxX: number
  minY: number
  maxY: number
}

/** The range of the anchor point (dock + scale origin) the clamp allows on this viewport. */
export function anchorRange(scalePercent: number, width: number, height: number, insets: ScreenSafeInsets): AnchorRange {
  const first = clampFullscreenDockPosition(-FAR, -FAR, scalePercent, width, height, insets)
  const last = clampFullscreenDockPosition(FAR, FAR, scalePercent, width, height, insets)
  const minY = first.top + MAIN_PET_SCALE_ORIGIN_Y
  return {
    minX: first.left + MAIN_PET_SCALE_ORIGIN_X,
    maxX: last.left + MAIN_PET_SCALE_ORIGIN_X,
    minY,
    maxY: Math.max(minY, Math.min(last.top + MAIN_PET_SCALE_ORIGIN_Y, height - insets.bottom)),
  }
}

export function ratioOf(value: number, a: number, b: number): PlacementAxis {
  const lo = Math.min(a, b)
  const hi = Math.max(a, b)
  const k = Math.min(hi, Math.max(lo, value))
  return {
    ratio: hi - lo > 0.1 ? (k - lo) / (hi - lo) : 0,
    minEdge: k - lo <= PLACEMENT_EDGE_PX,
    maxEdge: hi - k <= PLACEMENT_EDGE_PX,
  }
}

export function valueOf(axis: PlacementAxis, a: number, b: number): number {
  const lo = Math.min(a, b)
  const hi = Math.max(a, b)
  if (axis.maxEdge) return hi
  if (axis.minEdge) return lo
  return lo + Math.min(1, Math.max(0, axis.ratio)) * (hi - lo)
}

export function placementOfDock(dock: DockPosition, range: AnchorRange): MainPetPlacement {
  return {
    x: ratioOf(dock.left + MAIN_PET_SCALE_ORIGIN_X, range.minX, range.maxX),
    y: ratioOf(dock.top + MAIN_PET_SCALE_ORIGIN_Y, range.minY, range.maxY),
  }
}

export function dockOfPlacement(placement: MainPetPlacement, range: AnchorRange): DockPosition {
  return {
    left: valueOf(placement.x, range.minX, range.maxX) - MAIN_PET_SCALE_ORIGIN_X,
    top: valueOf(placement.y, range.minY, range.maxY) - MAIN_PET_SCALE_ORIGIN_Y,
  }
}
