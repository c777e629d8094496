import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { beginRoomPetDrag, endRoomPetDrag, moveRoomPetDrag } from './drag'
import { fakeRoomPets } from './roomPets.fake'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('dragging', () => {
  it('moves by the CSS variables and snaps a drop inside the taskbar up to the clamp', async () => {
    const { pets, calls, join } = fakeRoomPets({ insets: () => ({ left: 0, top: 0, right: 0, bottom: 40 }) })
    await join(2)
    const start = { ...pets.views.get(2)! }
    const element = document.createElement('div')
    beginRoomPetDrag(pets, 2, element, 500, 500)
    expect(calls.swallow).toHaveBeenCalledWith(true)
    moveRoomPetDrag(pets, 400, 600)
    expect(element.style.getPropertyValue('--room-plim-drag-x')).toBe('-100px')
    expect(pets.views.get(2)!.left).toBe(start.left)
    endRoomPetDrag(pets)
    // Dropped at the window's bottom, then slid up out of the taskbar.
    expect(start.top).toBe(1080 - 40 - 211)
    expect(pets.views.get(2)).toMatchObject({ left: start.left - 100, top: 1080 - 211 })
    await vi.advanceTimersByTimeAsync(20)
    expect(pets.views.get(2)!.top).toBe(1080 - 40 - 211)
    expect(pets.snapping.value).toBe(2)
    await vi.advanceTimersByTimeAsync(400)
    expect(pets.snapping.value).toBeNull()
    expect(calls.save).toHaveBeenCalledTimes(1)
  })

  it('clamps a sideways overshoot at once', async () => {
    const { pets, join } = fakeRoomPets()
    await join(2)
    beginRoomPetDrag(pets, 2, document.createElement('div'), 0, 0)
    moveRoomPetDrag(pets, 5000, 0)
    endRoomPetDrag(pets)
    expect(pets.views.get(2)!.left).toBe(1720)
    expect(pets.snapping.value).toBeNull()
  })
})
