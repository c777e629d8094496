// Rectangle arithmetic of the pet window's hit regions, in page pixels.

export interface Rect {
  left: number
  top: number
  width: number
  height: number
}

/** A rectangle as `set_main_hit_region` takes it; memberId only for a room member's pet. */
export interface HitRegion extends Rect {
  memberId?: number
}

export type RevealEdge = 'left' | 'top' | 'right' | 'bottom'

/** Most visual regions one payload may hold (the native limit). */
export const MAX_VISUAL_REGIONS = 512
/** Width of the strip kept free along an auto-hiding taskbar's edge. */
export const REVEAL_STRIP = 4
/** Frozen drag regions are widened to this grid. */
export const DRAG_GRID = 16

export function pad(r: Rect, left: number, right: number, top: number, bottom: number): Rect {
  return { left: r.left - left, top: r.top - top, width: r.width + left + right, height: r.height + top + bottom }
}

export function shift(r: Rect, dx: number, dy: number): Rect {
  return { ...r, left: r.left + dx, top: r.top + dy }
}

/** The smallest rectangle covering all of them; null for none. */
export function union(rects: readonly Rect[]): Rect | null {
  if (rects.length === 0) return null
  let left = Infinity
  let top = Infinity
  let right = -Infinity
  let bottom = -Infinity
  for (const r of rects) {
    left = Math.min(left, r.left)
    top = Math.min(top, r.top)
    right = Math.max(right, r.left + r.width)
    bottom = Math.max(bottom, r.top + r.height)
  }
  return { left, top, width: right - left, height: bottom - top }
}

/** Left and top rounded down, right and bottom up, to multiples of the grid. */
export function widenToGrid(r: Rect, grid = DRAG_GRID): Rect {
  const left = Math.floor(r.left / grid) * grid
  const top = Math.floor(r.top / grid) * grid
  const right = Math.ceil((r.left + r.width) / grid) * grid
  const bottom = Math.ceil((r.top + r.height) / grid) * grid
  return { left, top, width: right - left, height: bottom - top }
}

export function sameRect(a: Rect | null, b: Rect | null): boolean {
  if (a === null || b === null) return a === b
  return a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height
}

/** Adds a non-empty rectangle while the list holds fewer than `cap`. */
export function pushCapped<T extends Rect>(list: T[], rect: T | null, cap = MAX_VISUAL_REGIONS): void {
  if (rect === null || list.length >= cap) return
  if (rect.width > 0 && rect.height > 0) list.push(rect)
}

/**
 * Keeps the strip along an auto-hiding taskbar's edge free, comparing each
 * rectangle on that axis only: one outside the strip stays, one inside it
 * goes, one reaching into it from the inside is cut back to the strip's
 * border; one that begins inside a right or bottom strip goes even when it
 * reaches past the window's edge.
 */
export function cutRevealStrip<T extends Rect>(rects: readonly T[], edge: RevealEdge | null | undefined, innerWidth: number, innerHeight: number): T[] {
  if (!edge) return [...rects]
  const horizontal = edge === 'left' || edge === 'right'
  const extent = horizontal ? innerWidth : innerHeight
  const out: T[] = []
  for (const r of rects) {
    const start = horizontal ? r.left : r.top
    const end = start + (horizontal ? r.width : r.height)
    let from = start
    let to = end
    if (edge === 'left' || edge === 'top') {
      if (end <= REVEAL_STRIP) continue
      if (start < REVEAL_STRIP) from = REVEAL_STRIP
    } else {
      const strip = extent - REVEAL_STRIP
      if (start >= strip) continue
      if (end > strip) to = strip
    }
    if (!(to > from)) continue
    out.push(horizontal ? { ...r, left: from, width: to - from } : { ...r, top: from, height: to - from })
  }
  return out
}

/** Each rectangle as n × n cells; all but the first column and row reach 0.5 px left and up into their neighbours. */
export function stressGrid<T extends Rect>(rects: readonly T[], n: number): T[] {
  if (n <= 1) return [...rects]
  const out: T[] = []
  for (const r of rects) {
    const w = r.width / n
    const h = r.height / n
    for (let row = 0; row < n; row++) {
      for (let col = 0; col < n; col++) {
        const dx = col > 0 ? 0.5 : 0
        const dy = row > 0 ? 0.5 : 0
        out.push({ ...r, left: r.left + col * w - dx, top: r.top + row * h - dy, width: w + dx, height: h + dy })
      }
    }
  }
  return out
}

export interface InputSignatureState {
  petDockVisible: boolean
  windowPassthrough: boolean
  chestOnlyInput: boolean
  panelWindowVisible: boolean
  screenX: number
  screenY: number
  innerWidth: number
  innerHeight: number
  devicePixelRatio: number
}

const two = (value: number) => value.toFixed(2)

/** What the native overlay was given: the input switches, the window's place and every input rectangle. */
export function inputSignature(state: InputSignatureState, regions: readonly HitRegion[]): string {
  return [
    state.petDockVisible ? 'visible' : 'hidden',
    state.windowPassthrough ? 'passthrough' : 'interactive',
    state.chestOnlyInput ? 'chest-only' : 'full',
    state.panelWindowVisible ? 'panel-open' : 'panel-closed',
    two(state.screenX),
    two(state.screenY),
    two(state.innerWidth),
    two(state.innerHeight),
    two(state.devicePixelRatio),
    ...regions.map((r) => [String(r.memberId ?? 0), two(r.left), two(r.top), two(r.width), two(r.height)].join(':')),
  ].join('|')
}
