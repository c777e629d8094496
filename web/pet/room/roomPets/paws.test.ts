import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeRoomPets } from './roomPets.fake'
import { onMemberDesktopChange, onRemoteAction } from './paws'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('paws', () => {
  it('alternates paw sides per member and returns to rest after 220 ms', async () => {
    const { pets, join } = fakeRoomPets()
    await join(2)
    onRemoteAction(pets, '2')
    expect(pets.views.get(2)!.action).toBe(2)
    onRemoteAction(pets, '2')
    expect(pets.views.get(2)!.action).toBe(3)
    await vi.advanceTimersByTimeAsync(220)
    expect(pets.views.get(2)!.action).toBe(1)
  })

  it('keeps no record of a tap or desktop state for an id that is no member', async () => {
    const { pets, members, join } = fakeRoomPets()
    await join(2)
    const timers = vi.getTimerCount()
    onRemoteAction(pets, '99')
    for (const [memberId, desktopState] of [[98, 'left'], [97, 'idle']] as const) {
      onMemberDesktopChange(pets, { memberId, roleId: '', partId: '', partOffsetX: 0, partOffsetY: 0, desktopState, roleIdChanged: false, partIdChanged: false, partOffsetChanged: false, desktopStateChanged: true })
    }
    expect([...pets.views.keys()]).toEqual([2])
    expect(vi.getTimerCount()).toBe(timers)
    // Should 99 join after all, its paw starts on the left as any member's does.
    await join(99)
    onRemoteAction(pets, '99')
    expect(pets.views.get(99)!.action).toBe(2)
    expect(members.value.map((member) => member.id)).toEqual([2, 99])
  })
})
