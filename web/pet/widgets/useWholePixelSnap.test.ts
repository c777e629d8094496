import { describe, expect, it } from 'vitest'
import { pixelResidual } from './useWholePixelSnap'

describe('pixelResidual', () => {
  it.each([
    [732, 1, 0],
    [731.5, 1, -0.5],
    [731.25, 1, 0.25],
    [731.75, 1, -0.25],
    [100.4, 1.25, -0.5],
    [10, 1.5, 0],
    [10.25, 2, 0.5 - 1],
  ])('%d css px at ratio %d sit %d device pixels off the nearest whole one', (position, ratio, residual) => {
    expect(pixelResidual(position, ratio)).toBeCloseTo(residual, 9)
  })
})
