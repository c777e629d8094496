import { describe, expect, it } from 'vitest'
import { cutRevealStrip, inputSignature, pad, stressGrid, union, widenToGrid, type Rect, type RevealEdge } from './geometry'

const rect = (left: number, top: number, width: number, height: number): Rect => ({ left, top, width, height })

describe('reveal strip', () => {
  // A 1000 x 800 window.
  it.each<[string, RevealEdge, Rect, Rect | null]>([
    ['left: spanning the first 10 px starts at 4', 'left', rect(0, 50, 10, 10), rect(4, 50, 6, 10)],
    ['left: within 0..3 disappears', 'left', rect(0, 50, 3.5, 10), null],
    ['left: reaching in from outside the window', 'left', rect(-20, 50, 30, 10), rect(4, 50, 6, 10)],
    ['left: clear of the strip stays', 'left', rect(4, 50, 10, 10), rect(4, 50, 10, 10)],
    ['bottom: ending at H is cut to H - 4', 'bottom', rect(0, 790, 10, 10), rect(0, 790, 10, 6)],
    ['bottom: beginning inside the strip goes, even reaching past the edge', 'bottom', rect(0, 797, 10, 20), null],
    ['right: reaching into the strip is cut back', 'right', rect(990, 0, 10, 10), rect(990, 0, 6, 10)],
    ['right: only the x axis counts', 'right', rect(10, 790, 10, 10), rect(10, 790, 10, 10)],
    ['top: within the strip goes', 'top', rect(0, 0, 10, 4), null],
    ['top: through the strip is cut', 'top', rect(0, 0, 10, 40), rect(0, 4, 10, 36)],
  ])('%s', (_name, edge, given, kept) => {
    expect(cutRevealStrip([given], edge, 1000, 800)).toEqual(kept ? [kept] : [])
  })

  it('cuts nothing without an edge and keeps member ids', () => {
    const regions = [{ ...rect(0, 0, 10, 10), memberId: 3 }]
    expect(cutRevealStrip(regions, null, 1000, 800)).toEqual(regions)
    expect(cutRevealStrip(regions, 'left', 1000, 800)).toEqual([{ ...rect(4, 0, 6, 10), memberId: 3 }])
  })
})

describe('rectangles', () => {
  it('pads, unites and widens to the 16 px grid', () => {
    expect(pad(rect(10, 20, 30, 40), 6, 6, 4, 8)).toEqual(rect(4, 16, 42, 52))
    expect(union([rect(0, 0, 10, 10), rect(20, 5, 10, 10)])).toEqual(rect(0, 0, 30, 15))
    expect(union([])).toBeNull()
    expect(widenToGrid(rect(17, -3, 10, 30))).toEqual(rect(16, -16, 16, 48))
    expect(widenToGrid(rect(32, 32, 16, 16))).toEqual(rect(32, 32, 16, 16))
  })

  it('splits into overlapping stress cells with the member id', () => {
    const cells = stressGrid([{ ...rect(0, 0, 20, 20), memberId: 9 }], 2)
    expect(cells).toEqual([
      { left: 0, top: 0, width: 10, height: 10, memberId: 9 },
      { left: 9.5, top: 0, width: 10.5, height: 10, memberId: 9 },
      { left: 0, top: 9.5, width: 10, height: 10.5, memberId: 9 },
      { left: 9.5, top: 9.5, width: 10.5, height: 10.5, memberId: 9 },
    ])
    expect(stressGrid([rect(0, 0, 20, 20)], 1)).toEqual([rect(0, 0, 20, 20)])
  })

  it('signs the input switches, the window and every input region', () => {
    const state = {
      petDockVisible: true,
      windowPassthrough: false,
      chestOnlyInput: true,
      panelWindowVisible: false,
      screenX: 0,
      screenY: 1080,
      innerWidth: 1920,
      innerHeight: 1040,
      devicePixelRatio: 1.25,
    }
    expect(inputSignature(state, [rect(1, 2.345, 3, 4), { ...rect(5, 6, 7, 8), memberId: 42 }])).toBe(
      'visible|interactive|chest-only|panel-closed|0.00|1080.00|1920.00|1040.00|1.25|0:1.00:2.35:3.00:4.00|42:5.00:6.00:7.00:8.00',
    )
  })
})
