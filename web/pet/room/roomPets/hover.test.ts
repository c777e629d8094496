import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeRoomPets } from './roomPets.fake'
import { updateRoomPetHover } from './hover'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('hover fade', () => {
  it('fades a hovered member after 300 ms and clears at once when the pointer leaves', async () => {
    const { pets, join } = fakeRoomPets()
    await join(2)
    updateRoomPetHover(pets, 10, 10, 2)
    await vi.advanceTimersByTimeAsync(299)
    expect(pets.hovered.value).toBeNull()
    await vi.advanceTimersByTimeAsync(1)
    expect(pets.hovered.value).toBe(2)
    updateRoomPetHover(pets, 10, 10, null)
    expect(pets.hovered.value).toBeNull()
  })
})
