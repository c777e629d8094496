import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { newRoomMember } from '../../services/roomMessages'
import { addMembers, fakeRoomPetOptions, nextFrame } from './roomPets/roomPets.fake'
import { useRoomPets } from './useRoomPets'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('useRoomPets', () => {
  it('binds the steps over one record: a join places the pet, the pointer drags it, a tap raises its paw', async () => {
    const { options, members, calls } = fakeRoomPetOptions()
    const pets = useRoomPets(options)
    addMembers(members, [2])
    pets.showRoomPet('2', 'joined')
    await nextFrame()
    expect(pets.positioned.has(2)).toBe(true)
    expect(pets.desktopPets.value.map((pet) => pet.id)).toEqual([2])
    const start = pets.views.get(2)!.left
    pets.pointer.beginRoomPetDrag(2, document.createElement('div'), 500, 500)
    expect(pets.pointer.isDraggingRoomPet()).toBe(true)
    expect(pets.dragging.value?.id).toBe(2)
    pets.pointer.moveRoomPetDrag(450, 500)
    pets.pointer.endRoomPetDrag()
    expect(pets.views.get(2)!.left).toBe(start - 50)
    expect(calls.save).toHaveBeenCalledTimes(1)
    pets.onRemoteAction('2')
    expect(pets.views.get(2)!.action).toBe(2)
    pets.dispose()
    expect(vi.getTimerCount()).toBe(0)
  })

  it('stops its timers with the scope it runs in, and a dispose after that is harmless', async () => {
    const { options, members, calls } = fakeRoomPetOptions()
    const scope = effectScope()
    const pets = scope.run(() => useRoomPets(options))!
    addMembers(members, [2, 3])
    pets.showRoomPet('2', 'joined')
    pets.showRoomPet('3', 'joined')
    await nextFrame()
    calls.sync.mockClear()
    pets.onRemoteAction('2')
    pets.onRemoteEmotion('3', 'emote_happy')
    pets.onBlinkTick()
    pets.pointer.updateRoomPetHover(10, 10, 2)
    expect(vi.getTimerCount()).toBeGreaterThan(0)
    scope.stop()
    expect(vi.getTimerCount()).toBe(0)
    pets.dispose()
    await vi.advanceTimersByTimeAsync(2000)
    expect(calls.sync).not.toHaveBeenCalled()
    expect(pets.hovered.value).toBeNull()
  })

  it("keeps records only of the last snapshot's members after 20 snapshots of 100 new members each", async () => {
    const { options, members } = fakeRoomPetOptions()
    const pets = useRoomPets(options)
    let ids: number[] = []
    for (let round = 0; round < 20; round += 1) {
      // Each snapshot names 100 members none before it named, as a room that filled anew does.
      ids = Array.from({ length: 100 }, (_, k) => 1000 + round * 100 + k)
      members.value = ids.map((id) => ({ ...newRoomMember(id, `m${id}`), dockVisible: true, roleId: 'role_1501_1001' }))
      for (const id of ids) pets.showRoomPet(String(id), 'snapshot')
      for (const id of ids) pets.onRemoteAction(String(id))
      pets.toggleRoomMember(ids[0]!)
      pets.onBlinkTick()
      await nextFrame()
    }
    const listed = new Set(ids)
    const stray = (keys: Iterable<number>) => [...keys].filter((id) => !listed.has(id)).length
    expect({ views: stray(pets.views.keys()), positioned: stray(pets.positioned), hidden: stray(pets.userHidden) }).toEqual({ views: 0, positioned: 0, hidden: 0 })
    expect(pets.views.size).toBe(100)
    // Timers of the members gone run no longer: the paws' and blinks' of the last 100 at most.
    await vi.advanceTimersByTimeAsync(0)
    expect(vi.getTimerCount()).toBeLessThanOrEqual(200)
    // A member of the first snapshot who comes back starts on the left paw again.
    members.value = [...members.value, { ...newRoomMember(1001, 'm1001'), dockVisible: true, roleId: 'role_1501_1001' }]
    pets.showRoomPet('1001', 'snapshot')
    pets.onRemoteAction('1001')
    expect(pets.views.get(1001)!.action).toBe(2)
    pets.dispose()
  })
})
