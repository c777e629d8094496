// The panel window's eight resize handles and where each reacts; a corner
// takes the pointer only on a 12 px band along the frame's rounded edge.

import type { ResizeDirection } from '../../shell/bridge'

export const FRAME_CORNER_RADIUS = 50
export const CORNER_BAND = 12
export const EDGE_THICKNESS = 6
export const SHADOW_GAP = 4

export interface ResizeHandle {
  direction: ResizeDirection
  kind: 'edge' | 'corner'
  /** Inline placement in page pixels. */
  style: Record<string, string>
}

const px = (n: number) => `${n}px`
const R = FRAME_CORNER_RADIUS

export const RESIZE_HANDLES: readonly ResizeHandle[] = [
  { direction: 'North', kind: 'edge', style: { top: '0', left: px(R), right: px(R), height: px(EDGE_THICKNESS) } },
  { direction: 'South', kind: 'edge', style: { bottom: px(SHADOW_GAP), left: px(R), right: px(R), height: px(EDGE_THICKNESS) } },
  { direction: 'East', kind: 'edge', style: { right: '0', top: px(R), bottom: px(R + SHADOW_GAP), width: px(EDGE_THICKNESS) } },
  { direction: 'West', kind: 'edge', style: { left: '0', top: px(R), bottom: px(R + SHADOW_GAP), width: px(EDGE_THICKNESS) } },
  { direction: 'NorthWest', kind: 'corner', style: { top: '0', left: '0', width: px(R), height: px(R) } },
  { direction: 'NorthEast', kind: 'corner', style: { top: '0', right: '0', width: px(R), height: px(R) } },
  { direction: 'SouthEast', kind: 'corner', style: { bottom: px(SHADOW_GAP), right: '0', width: px(R), height: px(R) } },
  { direction: 'SouthWest', kind: 'corner', style: { bottom: px(SHADOW_GAP), left: '0', width: px(R), height: px(R) } },
]
