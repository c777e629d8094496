import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeRoomPets } from './fakeRoomPets'
import { clearRoomPets, hideRoomPet, toggleRoomMember } from './members'
import { onRemoteAction } from './paws'
import { isHidden } from './roomPets'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('members on the desktop', () => {
  it('hides everybody else with onlyShowSelf and ignores the hide toggle then', async () => {
    const { pets, flags, join } = fakeRoomPets()
    await join(2)
    flags.onlyShowSelf = true
    expect(isHidden(pets, 2)).toBe(true)
    toggleRoomMember(pets, 2)
    expect(pets.userHidden.has(2)).toBe(false)
    flags.onlyShowSelf = false
    toggleRoomMember(pets, 2)
    expect(isHidden(pets, 2)).toBe(true)
  })

  it('hides a member going offline and forgets one that left', async () => {
    const { pets, members, join } = fakeRoomPets()
    await join(2, 3)
    hideRoomPet(pets, '2', 'offline')
    expect(members.value[0]!.dockVisible).toBe(false)
    expect(pets.views.has(2)).toBe(true)
    hideRoomPet(pets, '3', 'left')
    expect(pets.views.has(3)).toBe(false)
    expect(pets.positioned.has(3)).toBe(false)
  })

  it('clears the room: nobody on the desktop, no paw left up, no toggle kept', async () => {
    const { pets, members, join } = fakeRoomPets()
    await join(2, 3)
    toggleRoomMember(pets, 3)
    onRemoteAction(pets, '2')
    clearRoomPets(pets)
    expect(members.value.map((member) => member.dockVisible)).toEqual([false, false])
    expect(pets.desktopPets.value).toEqual([])
    expect([pets.positioned.size, pets.userHidden.size, pets.actionTimers.size]).toEqual([0, 0, 0])
    expect(pets.views.get(2)!.action).toBe(1)
  })
})
