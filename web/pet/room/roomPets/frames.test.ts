import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { clampRoomPetPosition, roomPetGrid } from '../roomPetGeometry'
import { onRemoteEmotion } from './bubbles'
import { fakeRoomPets, nextFrame, VIEW } from './roomPets.fake'
import { placeRoomPets, REGION_SYNC_WINDOW_MS, syncHitRegions } from './frames'
import { hideRoomPet, toggleRoomMember } from './members'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('placing once a frame', () => {
  it('places 50 members who join in one turn in one pass with one region sync, each in its grid cell', async () => {
    const { pets, calls, join } = fakeRoomPets()
    await join(...Array.from({ length: 50 }, (_, k) => k + 2))
    expect(calls.placements).toHaveBeenCalledTimes(1)
    expect(calls.sync).toHaveBeenCalledTimes(1)
    pets.desktopPets.value.forEach((pet, n) => {
      const cell = clampRoomPetPosition(roomPetGrid(n, 50, VIEW), 1, VIEW, { left: 0, top: 0, right: 0, bottom: 0 })
      expect(pets.views.get(pet.id)).toMatchObject(cell)
    })
    expect(pets.positioned.size).toBe(50)
  })

  it('folds the leaves, hides, emotes and looks of one frame into one placement and one sync', async () => {
    const { pets, calls, members, join } = fakeRoomPets()
    await join(2, 3, 4, 5)
    calls.placements.mockClear()
    calls.sync.mockClear()
    hideRoomPet(pets, '2', 'left')
    members.value = members.value.filter((member) => member.id !== 2)
    hideRoomPet(pets, '3', 'offline')
    toggleRoomMember(pets, 4)
    onRemoteEmotion(pets, '5', 'emote_happy.png')
    placeRoomPets(pets)
    await nextFrame()
    expect(calls.placements).toHaveBeenCalledTimes(1)
    expect(calls.sync).toHaveBeenCalledTimes(1)
    // The member left of the own pet moved up into the freed cell.
    expect(pets.views.get(4)).toMatchObject({ left: 1920 - 8 - 208 - 200, top: 1080 - 211 })
  })

  it('sends one region sync for two asked for inside its window, and a later one after it', async () => {
    const { pets, calls, join } = fakeRoomPets()
    await join(2)
    calls.sync.mockClear()
    syncHitRegions(pets)
    // The frame has run and the window is open: a second ask waits for the same sync.
    await vi.advanceTimersByTimeAsync(40)
    expect(calls.sync).not.toHaveBeenCalled()
    syncHitRegions(pets)
    await vi.advanceTimersByTimeAsync(REGION_SYNC_WINDOW_MS + 40)
    expect(calls.sync).toHaveBeenCalledTimes(1)
    syncHitRegions(pets)
    await nextFrame()
    expect(calls.sync).toHaveBeenCalledTimes(2)
  })
})
