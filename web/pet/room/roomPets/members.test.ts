import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeRoomPets } from './roomPets.fake'
import { onBlinkTick } from './blinks'
import { clearRoomPets, forgetGoneMembers, hideRoomPet, toggleRoomMember } from './members'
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

  it('starts a member who left and came back afresh: paw on the left, no blink of its earlier stay', async () => {
    const { pets, members, join } = fakeRoomPets()
    await join(3, 2)
    onRemoteAction(pets, '2')
    await vi.advanceTimersByTimeAsync(220)
    // The blink wave takes 3 at once and 2 one stagger later: 2's blink is still to come when it leaves.
    onBlinkTick(pets)
    hideRoomPet(pets, '2', 'left')
    members.value = members.value.filter((member) => member.id !== 2)
    await join(2)
    expect(pets.blinkTimers.has(2)).toBe(false)
    expect(pets.views.get(2)!.faceAction).toBe(1)
    onRemoteAction(pets, '2')
    expect(pets.views.get(2)!.action).toBe(2)
  })

  it('forgets every record of the members a new list leaves out, timers included', async () => {
    const { pets, members, join } = fakeRoomPets()
    await join(2, 3, 4)
    for (const id of ['2', '3', '4']) onRemoteAction(pets, id)
    toggleRoomMember(pets, 3)
    onBlinkTick(pets)
    // The next snapshot holds 4 alone, as the page's list replaced whole.
    members.value = members.value.filter((member) => member.id === 4)
    forgetGoneMembers(pets)
    const records = {
      views: [...pets.views.keys()],
      positioned: [...pets.positioned],
      autoSlotted: [...pets.autoSlotted],
      userHidden: [...pets.userHidden],
      pawSide: [...pets.pawSide.keys()],
      actionTimers: [...pets.actionTimers.keys()],
      blinkTimers: [...pets.blinkTimers.keys()],
    }
    expect(records).toEqual({ views: [4], positioned: [4], autoSlotted: [4], userHidden: [], pawSide: [4], actionTimers: [4], blinkTimers: [4] })
    // What was pending for 2 and 3 runs no more: only 4's paw and blink are left.
    await vi.advanceTimersByTimeAsync(1000)
    expect(pets.views.get(4)).toMatchObject({ action: 1, faceAction: 1 })
    expect([...pets.views.keys()]).toEqual([4])
  })
})
