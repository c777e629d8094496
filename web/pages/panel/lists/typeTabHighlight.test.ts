import { describe, expect, it } from 'vitest'
import { SETTLE_MS, easeInOutCubic, highlightPoseAt, isNegligibleMove, placeHighlight, rolePopupPlacement, tabTarget, travelDuration } from './typeTabHighlight'

describe('type tab highlight', () => {
  it.each([
    [0, 215],
    [100, 215],
    [300, 175 + 0.331 * 300],
    [2000, 452],
    [-300, 175 + 0.331 * 300],
  ])('travels %s px in %s ms', (distance, ms) => {
    expect(travelDuration(distance)).toBeCloseTo(ms, 6)
  })

  it('eases in and out symmetrically', () => {
    expect([easeInOutCubic(0), easeInOutCubic(0.5), easeInOutCubic(1)]).toEqual([0, 0.5, 1])
    expect(easeInOutCubic(0.25) + easeInOutCubic(0.75)).toBeCloseTo(1, 9)
  })

  it('stretches during the first third of the travel, then holds it to the end', () => {
    const from = { centre: 50, width: 80 }
    const to = { centre: 350, width: 100 }
    const travel = travelDuration(300)
    const start = highlightPoseAt(from, to, 0)
    expect([start.centre, start.width, start.sx, start.sy]).toEqual([50, 80, 1, 1])
    const third = highlightPoseAt(from, to, travel * 0.32)
    expect(third.sx).toBeCloseTo(1.22, 6)
    expect(third.sy).toBeCloseTo(0.84, 6)
    const half = highlightPoseAt(from, to, travel / 2)
    expect([half.centre, half.width]).toEqual([200, 90])
  })

  it('settles with a damped swing and ends exactly at scale 1', () => {
    const from = { centre: 0, width: 60 }
    const to = { centre: 200, width: 60 }
    const travel = travelDuration(200)
    const settleStart = highlightPoseAt(from, to, travel)
    expect([settleStart.centre, settleStart.sx]).toEqual([200, 1.22])
    // cos turns negative past p = 1/5.5: the highlight overshoots below 1.
    expect(highlightPoseAt(from, to, travel + SETTLE_MS * 0.3).sx).toBeLessThan(1)
    expect(highlightPoseAt(from, to, travel + SETTLE_MS)).toEqual({ centre: 200, width: 60, sx: 1, sy: 1, done: true })
  })

  it('keeps a minimum width, jumps for tiny moves and clamps into the bar by its stretch', () => {
    expect(tabTarget(10, 20)).toEqual({ centre: 28, width: 36 })
    expect(isNegligibleMove({ centre: 10, width: 40 }, { centre: 10.4, width: 40.3 })).toBe(true)
    expect(isNegligibleMove({ centre: 10, width: 40 }, { centre: 10.6, width: 40 })).toBe(false)
    expect(placeHighlight({ centre: 0, width: 100, sx: 1.5, sy: 1 }, 400)).toEqual({ left: -25, width: 100 })
    expect(placeHighlight({ centre: 0, width: 100, sx: 1.2, sy: 1 }, null)).toEqual({ left: -50, width: 100 })
  })

  it('places the role popup under its select within the bar', () => {
    expect(rolePopupPlacement({ barWidth: 800, selectLeft: 300, selectWidth: 160 })).toEqual({ width: 567, left: 96.5 - 300, arrow: 380 - 96.5 - 11 })
    expect(rolePopupPlacement({ barWidth: 500, selectLeft: 0, selectWidth: 100 })).toEqual({ width: 500, left: 0, arrow: 39 })
  })
})
