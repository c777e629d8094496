import { describe, expect, it } from 'vitest'
import { NO_INSETS, blinkWave, clampRoomPetPosition, findRoomPetSlot, roomPetGrid, scaledBox } from './roomPetGeometry'

const VIEW = { width: 1920, height: 1080 }
const TASKBAR = { left: 0, top: 0, right: 0, bottom: 40 }
/** The own pet in the bottom-right corner of the work area. */
const OWN = { left: 1920 - 8 - 200, top: 1080 - 40 - 211, width: 200, height: 211 }

const overlap = (a: { left: number; top: number; width: number; height: number }, b: typeof a) =>
  a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height

describe('slots', () => {
  it('puts the first members left of the own pet, then above, never on it', () => {
    const slots = [0, 1, 8, 9].map((n) => findRoomPetSlot(n, 1, VIEW, TASKBAR, [OWN])!)
    expect(slots[0]).toEqual({ left: 1920 - 8 - 208 - 200, top: 1080 - 40 - 211 })
    expect(slots[1]).toEqual({ left: 1920 - 8 - 2 * 208 - 200, top: 1080 - 40 - 211 })
    // Nine columns fit: the ninth member (index 8) opens the second row at the right edge.
    expect(slots[2]).toEqual({ left: 1920 - 8 - 200, top: 1080 - 40 - 211 - 219 })
    for (const slot of slots) expect(overlap(scaledBox(slot, 1), OWN)).toBe(false)
  })

  it('scales the cells and gives up above the area', () => {
    const half = findRoomPetSlot(0, 0.5, VIEW, NO_INSETS, [])!
    const box = scaledBox(half, 0.5)
    expect(box.left + box.width).toBe(1920 - 8)
    expect(box.top + box.height).toBe(1080)
    expect(findRoomPetSlot(0, 1, { width: 300, height: 100 }, NO_INSETS, [])).toBeNull()
  })

  it('builds a dense grid from the left edge, one column fewer in the first row, rows overlapping when they do not fit', () => {
    const first = roomPetGrid(0, 40, VIEW, TASKBAR)
    expect(first).toEqual({ left: 8, top: 1080 - 40 - 211, row: 0 })
    const columns = Math.floor((1920 - 16) / 208)
    expect(roomPetGrid(columns - 2, 40, VIEW, TASKBAR).row).toBe(0)
    expect(roomPetGrid(columns - 1, 40, VIEW, TASKBAR)).toMatchObject({ left: 8, row: 1 })
    const crowded = roomPetGrid(200, 200, VIEW, TASKBAR)
    const step = (first.top - crowded.top) / crowded.row
    expect(step).toBeLessThan(208)
    expect(crowded.top).toBeGreaterThanOrEqual(0)
  })
})

describe('clamp', () => {
  it.each([
    ['inside', { left: 100, top: 100 }, 1, NO_INSETS, { left: 100, top: 100 }],
    ['over the right edge', { left: 1900, top: 100 }, 1, NO_INSETS, { left: 1720, top: 100 }],
    ['into the taskbar', { left: 10, top: 1000 }, 1, TASKBAR, { left: 10, top: 1080 - 40 - 211 }],
    ['scaled down at the top left', { left: -500, top: -500 }, 0.5, NO_INSETS, { left: -50, top: -105.5 }],
    ['negative insets count as 0', { left: -5, top: 10 }, 1, { left: -30, top: 0, right: 0, bottom: 0 }, { left: 0, top: 10 }],
  ])('%s', (_name, position, scale, insets, expected) => {
    expect(clampRoomPetPosition(position, scale, VIEW, insets)).toEqual(expected)
  })
})

describe('blink wave', () => {
  it.each([
    [10, 10, 80],
    [25, 25, 80],
    [40, 20, 80],
    [100, 25, 80],
    [400, 100, 20],
  ])('blinks %i members %i at a time, %i ms apart', (count, take, stagger) => {
    const wave = blinkWave(0, count)
    expect(wave.members).toHaveLength(take)
    expect(wave.staggerMs).toBe(stagger)
  })

  it('covers everybody over successive ticks', () => {
    const seen = new Set<number>()
    for (let tick = 0; tick < 4; tick += 1) for (const member of blinkWave(tick, 103).members) seen.add(member)
    expect(seen.size).toBe(103)
    expect(blinkWave(1, 103).members[0]).toBe(26)
  })
})
