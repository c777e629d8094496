import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { placeRoomPets } from './frames'
import { fakeRoomPets, nextFrame } from './roomPets.fake'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('placing', () => {
  it('fills free cells left of the own pet in the bottom-right corner, never over it', async () => {
    const { pets, join } = fakeRoomPets()
    await join(2, 3)
    expect(pets.views.get(2)).toMatchObject({ left: 1920 - 8 - 208 - 200, top: 1080 - 211 })
    expect(pets.views.get(3)!.left).toBe(pets.views.get(2)!.left - 208)
    expect([...pets.positioned]).toEqual([2, 3])
  })

  it('switches to the dense grid from 24 pets on', async () => {
    const { pets, join } = fakeRoomPets()
    await join(...Array.from({ length: 24 }, (_, k) => k + 2))
    placeRoomPets(pets)
    await nextFrame()
    expect(pets.views.get(2)).toMatchObject({ left: 8, top: 1080 - 211 })
  })
})
