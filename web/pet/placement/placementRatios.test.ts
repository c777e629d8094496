import { describe, expect, it } from 'vitest'
import { anchorRange, dockOfPlacement, placementOfDock, ratioOf, valueOf } from './placementRatios'

const NO_INSETS = { left: 0, top: 0, right: 0, bottom: 0 }

describe('placement ratios', () => {
  it.each([
    ['middle', 50, 0, 100, { ratio: 0.5, minEdge: false, maxEdge: false }],
    ['reversed bounds', 25, 100, 0, { ratio: 0.25, minEdge: false, maxEdge: false }],
    ['within 3 px of the end', 97, 0, 100, { ratio: 0.97, minEdge: false, maxEdge: true }],
    ['past the start is clamped', -40, 0, 100, { ratio: 0, minEdge: true, maxEdge: false }],
    ['a range under 0.1 px', 5, 5, 5.05, { ratio: 0, minEdge: true, maxEdge: true }],
  ])('ratio of %s', (_name, value, a, b, expected) => {
    expect(ratioOf(value, a, b)).toEqual(expected)
  })

  it.each([
    ['max edge wins', { ratio: 0.2, minEdge: true, maxEdge: true }, 300],
    ['min edge', { ratio: 0.7, minEdge: true, maxEdge: false }, 100],
    ['ratio over 1 is clamped', { ratio: 3, minEdge: false, maxEdge: false }, 300],
    ['plain ratio', { ratio: 0.25, minEdge: false, maxEdge: false }, 150],
  ])('value of %s', (_name, axis, expected) => {
    expect(valueOf(axis, 300, 100)).toBe(expected)
  })

  it('a pet at the right edge stays there after the viewport narrows; one in the middle keeps its ratio', () => {
    const wide = anchorRange(100, 1920, 1080, NO_INSETS)
    const narrow = anchorRange(100, 1280, 1080, NO_INSETS)
    const atRight = placementOfDock({ left: wide.maxX - 124 - 2, top: 300 }, wide)
    expect(atRight.x.maxEdge).toBe(true)
    expect(dockOfPlacement(atRight, narrow).left).toBeCloseTo(narrow.maxX - 124)

    const middle = placementOfDock({ left: (wide.minX + wide.maxX) / 2 - 124, top: 300 }, wide)
    const moved = dockOfPlacement(middle, narrow)
    expect(moved.left + 124).toBeCloseTo((narrow.minX + narrow.maxX) / 2)
    expect(moved.top).toBeCloseTo(300)
  })

  it('the bottom of the range stops at the bottom inset', () => {
    const range = anchorRange(100, 1000, 800, { ...NO_INSETS, bottom: 48 })
    expect(range.maxY).toBe(800 - 48)
    expect(range.minY).toBeLessThan(range.maxY)
  })
})
