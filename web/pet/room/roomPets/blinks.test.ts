import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { onBlinkTick } from './blinks'
import { fakeRoomPets } from './roomPets.fake'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('blinks', () => {
  it('blinks a quarter of a large room per tick, staggered', async () => {
    const { pets, join } = fakeRoomPets()
    await join(...Array.from({ length: 60 }, (_, k) => k + 2))
    onBlinkTick(pets)
    await vi.advanceTimersByTimeAsync(1)
    const blinking = () => [...pets.views.values()].filter((view) => view.faceAction === 2).length
    expect(blinking()).toBe(1)
    await vi.advanceTimersByTimeAsync(33 * 14)
    expect(blinking()).toBeGreaterThan(1)
    await vi.advanceTimersByTimeAsync(2000)
    expect(blinking()).toBe(0)
    expect([...pets.views.values()].filter((view) => view.faceAction === 1)).toHaveLength(60)
  })
})
