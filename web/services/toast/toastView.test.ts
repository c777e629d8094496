import { describe, expect, it } from 'vitest'
import { anchoredToastLimits, placeAnchoredToast, splitToastMessage } from './toastView'

describe('anchored placement in a 1920 × 1080 window', () => {
  const toast = { width: 200, height: 60 }
  it.each([
    ['above the middle of the anchor', { left: 900, top: 700, width: 120 }, { left: 860, top: 628 }],
    ['near the top edge', { left: 900, top: 30, width: 120 }, { left: 860, top: 8 }],
    ['near the left edge', { left: 0, top: 700, width: 40 }, { left: 8, top: 628 }],
    ['near the right edge', { left: 1900, top: 700, width: 40 }, { left: 1712, top: 628 }],
    ['below the window', { left: 900, top: 2000, width: 120 }, { left: 860, top: 1012 }],
  ])('%s', (_case, anchor, place) => {
    expect(placeAnchoredToast(anchor, toast, 1920, 1080)).toEqual({ ...place, maxWidth: 1904, maxHeight: 1064 })
  })

  it('limits the toast to the window less the margins, at least 1 px', () => {
    expect(anchoredToastLimits(10, 16)).toEqual({ maxWidth: 1, maxHeight: 1 })
  })
})

describe('message parts', () => {
  it.each([
    ['Room is full. [80008]', 'Room is full. ', '[80008]'],
    ['Room is full. [80008:7f3a]', 'Room is full. ', '[80008:7f3a]'],
    ['Room [80008] is full.', 'Room [80008] is full.', ''],
    ['Empty []', 'Empty []', ''],
    ['Two [a] [b]', 'Two [a] ', '[b]'],
  ])('%j', (message, text, code) => {
    expect(splitToastMessage(message)).toEqual({ text, code })
  })
})
