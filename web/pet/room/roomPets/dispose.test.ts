import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { onBlinkTick } from './blinks'
import { onRemoteEmotion } from './bubbles'
import { disposeRoomPets } from './dispose'
import { fakeRoomPets } from './roomPets.fake'
import { placeRoomPets } from './frames'
import { updateRoomPetHover } from './hover'
import { onRemoteAction } from './paws'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('disposing', () => {
  it('stops every pending frame, sync, paw, blink, bubble and hover, and may run twice', async () => {
    const { pets, calls, join } = fakeRoomPets()
    await join(2, 3)
    calls.sync.mockClear()
    onRemoteAction(pets, '2')
    onRemoteEmotion(pets, '3', 'emote_happy')
    onBlinkTick(pets)
    updateRoomPetHover(pets, 10, 10, 2)
    placeRoomPets(pets)
    expect(vi.getTimerCount()).toBeGreaterThan(0)
    disposeRoomPets(pets)
    disposeRoomPets(pets)
    expect(vi.getTimerCount()).toBe(0)
    await vi.advanceTimersByTimeAsync(2000)
    expect(calls.sync).not.toHaveBeenCalled()
    expect(pets.hovered.value).toBeNull()
  })
})
