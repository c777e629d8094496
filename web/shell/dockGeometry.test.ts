import { describe, expect, it } from 'vitest'
import {
  clampFullscreenDockPosition,
  dockTopForContentBottomAt,
  fullscreenContentBottomY,
  mainPetDockLayoutOrigin,
  mainPetDockOriginForFullscreenCorner,
  snapFullscreenDockAboveTaskbar,
} from './dockGeometry'

const TASKBAR = { left: 0, top: 0, right: 0, bottom: 48 }

describe('corner placement in 1920 × 1080 with a 48 px taskbar', () => {
  it.each([
    ['bottomRight', 100, 1632, 701],
    ['bottomRight', 200, 1484, 701],
    ['topLeft', 100, 16, 16],
    ['topLeft', 50, -46, -149.5],
    ['topRight', 150, 1558, 181.5],
    ['bottomLeft', 100, 16, 701],
    ['elsewhere', 100, 16, 16],
    ['bottomRight', 0, 1632, 701],
  ])('%s at %i %% → (%s, %s)', (position, scale, left, top) => {
    expect(mainPetDockOriginForFullscreenCorner(position, scale, 1920, 1080, TASKBAR)).toEqual({ left, top })
  })

  it('uses the taskbar default when no insets are given and the left edge when too narrow', () => {
    expect(mainPetDockOriginForFullscreenCorner('bottomRight', 100, 1920, 1080)).toEqual({ left: 1632, top: 701 })
    expect(mainPetDockOriginForFullscreenCorner('topRight', 100, 200, 1080).left).toBe(16)
    expect(mainPetDockOriginForFullscreenCorner('topLeft', 100, 1920, 1080, { left: -20, top: 30, right: 0, bottom: 0 })).toEqual({
      left: 16,
      top: 46,
    })
  })
})

describe('clamping', () => {
  it.each([
    [100, -1e6, -1e6, 0, -120],
    [100, 1e6, 1e6, 1648, 701],
    [200, -1e6, -1e6, 124, 91],
    [200, 1e6, 1e6, 1500, 701],
    [100, 500, 300, 500, 300],
  ])('at %i %% (%s, %s) → (%s, %s)', (scale, left, top, cl, ct) => {
    expect(clampFullscreenDockPosition(left, top, scale, 1920, 1080, TASKBAR)).toEqual({ left: cl, top: ct })
  })

  it('centres an axis that is too small for the box', () => {
    expect(clampFullscreenDockPosition(500, 500, 100, 200, 300, TASKBAR)).toEqual({ left: -36, top: -79 })
  })

  it('leaves the position alone without a viewport', () => {
    expect(clampFullscreenDockPosition(5, 6, 100, 0, 1080)).toEqual({ left: 5, top: 6 })
    expect(clampFullscreenDockPosition(5, 6, 100, 1920, Number.NaN)).toEqual({ left: 5, top: 6 })
  })
})

describe('snapping above the taskbar', () => {
  it('does nothing when the content bottom is above the taskbar', () => {
    expect(snapFullscreenDockAboveTaskbar(100, 600, 100, 1920, 1080, TASKBAR)).toEqual({ left: 100, top: 600, snapped: false })
  })

  it('lifts the dock when its content bottom would be below the taskbar', () => {
    // 120 px high: the vertical range is empty, so the clamp centres the dock with its bottom below the limit.
    const placed = snapFullscreenDockAboveTaskbar(0, 0, 100, 1920, 120, { left: 0, top: 0, right: 0, bottom: 0 })
    expect(placed).toEqual({ left: 0, top: -165.5, snapped: true })
  })
})

describe('layout origin and content bottom', () => {
  it.each([
    [200, 140, 347],
    [50, -46, -149.5],
    [100, 16, 16],
    ['x', 16, 16],
  ])('origin at %s %% → (%s, %s)', (scale, left, top) => {
    expect(mainPetDockLayoutOrigin(scale)).toEqual({ left, top })
  })

  it('converts between dock top and content bottom', () => {
    expect(fullscreenContentBottomY(701)).toBe(1032)
    expect(dockTopForContentBottomAt(1032)).toBe(701)
  })
})
