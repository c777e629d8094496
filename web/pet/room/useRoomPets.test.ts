import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { newRoomMember, type RoomMember } from '../../services/roomMessages'
import { clampRoomPetPosition, roomPetGrid } from './roomPetGeometry'
import { BUBBLE_LIFE_MS, MEMBER_BUBBLE_LIMIT, REGION_SYNC_WINDOW_MS, useRoomPets, type RoomPetsOptions } from './useRoomPets'

const VIEW = { width: 1920, height: 1080 }
const MAIN = { left: 1712, top: 869, width: 200, height: 200 }

function setup(overrides: Partial<RoomPetsOptions> = {}) {
  const members = ref<RoomMember[]>([])
  const flags = { onlyShowSelf: false, hoverAutoHide: true }
  const calls = { sync: vi.fn(), swallow: vi.fn(), save: vi.fn(), placements: vi.fn(() => true) }
  const pets = useRoomPets({
    members,
    ownId: () => 1,
    petScale: () => 100,
    onlyShowSelf: () => flags.onlyShowSelf,
    hoverAutoHide: () => flags.hoverAutoHide,
    dragDisabled: () => false,
    ownPetVisible: () => true,
    ownDragging: () => false,
    locked: () => false,
    layoutReady: calls.placements,
    ownBoxes: () => ({ main: MAIN, wrap: { left: 1712, top: 869, width: 200, height: 211 } }),
    insets: () => ({ left: 0, top: 0, right: 0, bottom: 0 }),
    viewport: () => VIEW,
    toPage: (x, y) => ({ x, y }),
    emoteUrl: (name) => `emote/${name}.png`,
    knowsEmote: () => true,
    nextBubbleOffset: () => ({ offsetX: 0, offsetY: -50 }),
    syncHitRegions: calls.sync,
    setSwallowMouse: calls.swallow,
    schedulePlacementSave: calls.save,
    setRoomPetDragging: () => {},
    ...overrides,
  })
  const join = async (...ids: number[]) => {
    members.value = [...members.value, ...ids.map((id) => ({ ...newRoomMember(id, `m${id}`), roleId: 'role_1501_1001' }))]
    for (const id of ids) pets.showRoomPet(String(id), 'joined')
    await nextFrame()
  }
  return { members, pets, flags, calls, join }
}

/** Runs the next animation frame and what it renders, and the region sync's window after it. */
const nextFrame = () => vi.advanceTimersByTimeAsync(20 + REGION_SYNC_WINDOW_MS + 20)

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('placing', () => {
  it('fills free cells left of the own pet in the bottom-right corner, never over it', async () => {
    const { pets, join } = setup()
    await join(2, 3)
    expect(pets.views.get(2)).toMatchObject({ left: 1920 - 8 - 208 - 200, top: 1080 - 211 })
    expect(pets.views.get(3)!.left).toBe(pets.views.get(2)!.left - 208)
    expect([...pets.positioned]).toEqual([2, 3])
  })

  it('switches to the dense grid from 24 pets on', async () => {
    const { pets, join } = setup()
    await join(...Array.from({ length: 24 }, (_, k) => k + 2))
    pets.placeRoomPets()
    await nextFrame()
    expect(pets.views.get(2)).toMatchObject({ left: 8, top: 1080 - 211 })
  })

  it('places 50 members who join in one turn in one pass with one region sync, each in its grid cell', async () => {
    const { pets, calls, join } = setup()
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
    const { pets, calls, members, join } = setup()
    await join(2, 3, 4, 5)
    calls.placements.mockClear()
    calls.sync.mockClear()
    pets.hideRoomPet('2', 'left')
    members.value = members.value.filter((member) => member.id !== 2)
    pets.hideRoomPet('3', 'offline')
    pets.toggleRoomMember(4)
    pets.onRemoteEmotion('5', 'emote_happy.png')
    pets.placeRoomPets()
    await nextFrame()
    expect(calls.placements).toHaveBeenCalledTimes(1)
    expect(calls.sync).toHaveBeenCalledTimes(1)
    // The member left of the own pet moved up into the freed cell.
    expect(pets.views.get(4)).toMatchObject({ left: 1920 - 8 - 208 - 200, top: 1080 - 211 })
  })

  it('hides everybody else with onlyShowSelf and ignores the hide toggle then', async () => {
    const { pets, flags, join } = setup()
    await join(2)
    flags.onlyShowSelf = true
    expect(pets.isHidden(2)).toBe(true)
    pets.toggleRoomMember(2)
    expect(pets.userHidden.has(2)).toBe(false)
    flags.onlyShowSelf = false
    pets.toggleRoomMember(2)
    expect(pets.isHidden(2)).toBe(true)
  })

  it('hides a member going offline and forgets one that left', async () => {
    const { pets, members, join } = setup()
    await join(2, 3)
    pets.hideRoomPet('2', 'offline')
    expect(members.value[0]!.dockVisible).toBe(false)
    expect(pets.views.has(2)).toBe(true)
    pets.hideRoomPet('3', 'left')
    expect(pets.views.has(3)).toBe(false)
    expect(pets.positioned.has(3)).toBe(false)
  })
})

describe('dragging', () => {
  it('moves by the CSS variables and snaps a drop inside the taskbar up to the clamp', async () => {
    const { pets, calls, join } = setup({ insets: () => ({ left: 0, top: 0, right: 0, bottom: 40 }) })
    await join(2)
    const start = { ...pets.views.get(2)! }
    const element = document.createElement('div')
    pets.pointer.beginRoomPetDrag(2, element, 500, 500)
    expect(calls.swallow).toHaveBeenCalledWith(true)
    pets.pointer.moveRoomPetDrag(400, 600)
    expect(element.style.getPropertyValue('--room-plim-drag-x')).toBe('-100px')
    expect(pets.views.get(2)!.left).toBe(start.left)
    pets.pointer.endRoomPetDrag()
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
    const { pets, join } = setup()
    await join(2)
    pets.pointer.beginRoomPetDrag(2, document.createElement('div'), 0, 0)
    pets.pointer.moveRoomPetDrag(5000, 0)
    pets.pointer.endRoomPetDrag()
    expect(pets.views.get(2)!.left).toBe(1720)
    expect(pets.snapping.value).toBeNull()
  })
})

describe('room events', () => {
  it('alternates paw sides per member and returns to rest after 220 ms', async () => {
    const { pets, join } = setup()
    await join(2)
    pets.onRemoteAction('2')
    expect(pets.views.get(2)!.action).toBe(2)
    pets.onRemoteAction('2')
    expect(pets.views.get(2)!.action).toBe(3)
    await vi.advanceTimersByTimeAsync(220)
    expect(pets.views.get(2)!.action).toBe(1)
  })

  it('shows an emote bubble for 950 ms', async () => {
    const { pets, join } = setup()
    await join(2)
    pets.onRemoteEmotion('2', 'emote_happy.png')
    expect(pets.views.get(2)!.emotionBubbles).toEqual([expect.objectContaining({ src: 'emote/emote_happy.png', dockId: '2-dock' })])
    await vi.advanceTimersByTimeAsync(950)
    expect(pets.views.get(2)!.emotionBubbles).toEqual([])
  })

  it("keeps only a member's newest few bubbles through a flood, with their timers, and leaves the others' alone", async () => {
    const { pets, calls, join } = setup()
    await join(2, 3)
    calls.sync.mockClear()
    pets.onRemoteEmotion('3', 'emote_happy')
    const timersBefore = vi.getTimerCount()
    for (let k = 0; k < 2000; k += 1) pets.onRemoteEmotion('2', `emote_${k}`)
    const shown = pets.views.get(2)!.emotionBubbles.map((bubble) => bubble.src)
    expect(shown).toEqual(Array.from({ length: MEMBER_BUBBLE_LIMIT }, (_, k) => `emote/emote_${2000 - MEMBER_BUBBLE_LIMIT + k}.png`))
    expect(vi.getTimerCount() - timersBefore).toBeLessThanOrEqual(MEMBER_BUBBLE_LIMIT)
    expect(pets.views.get(3)!.emotionBubbles).toHaveLength(1)
    await nextFrame()
    expect(calls.sync).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(BUBBLE_LIFE_MS)
    expect(pets.views.get(2)!.emotionBubbles).toEqual([])
    expect(pets.views.get(3)!.emotionBubbles).toEqual([])
  })

  it('shows only the emotes the page knows', async () => {
    const { pets, join } = setup({ knowsEmote: (name) => name === 'emote_happy' })
    await join(2)
    pets.onRemoteEmotion('2', 'emote_unheard_of')
    expect(pets.views.get(2)!.emotionBubbles).toEqual([])
    pets.onRemoteEmotion('2', 'emote_happy.PNG')
    expect(pets.views.get(2)!.emotionBubbles).toEqual([expect.objectContaining({ src: 'emote/emote_happy.png' })])
  })

  it('keeps no record of a tap or desktop state for an id that is no member', async () => {
    const { pets, members, join } = setup()
    await join(2)
    const timers = vi.getTimerCount()
    pets.onRemoteAction('99')
    pets.onMemberDesktopChange({ memberId: 98, roleId: '', partId: '', partOffsetX: 0, partOffsetY: 0, desktopState: 'left', roleIdChanged: false, partIdChanged: false, partOffsetChanged: false, desktopStateChanged: true })
    expect(pets.views.has(99)).toBe(false)
    expect(pets.views.has(98)).toBe(false)
    expect(vi.getTimerCount()).toBe(timers)
    // Should 99 join after all, its paw starts on the left as any member's does.
    await join(99)
    pets.onRemoteAction('99')
    expect(pets.views.get(99)!.action).toBe(2)
    expect(members.value.map((member) => member.id)).toEqual([2, 99])
  })

  it('blinks a quarter of a large room per tick, staggered', async () => {
    const { pets, join } = setup()
    await join(...Array.from({ length: 60 }, (_, k) => k + 2))
    pets.onBlinkTick()
    await vi.advanceTimersByTimeAsync(1)
    const blinking = () => [...pets.views.values()].filter((view) => view.faceAction === 2).length
    expect(blinking()).toBe(1)
    await vi.advanceTimersByTimeAsync(33 * 14)
    expect(blinking()).toBeGreaterThan(1)
    await vi.advanceTimersByTimeAsync(2000)
    expect(blinking()).toBe(0)
    expect([...pets.views.values()].filter((view) => view.faceAction === 1)).toHaveLength(60)
  })

  it('fades a hovered member after 300 ms and clears at once when the pointer leaves', async () => {
    const { pets, join } = setup()
    await join(2)
    pets.pointer.updateRoomPetHover(10, 10, 2)
    await vi.advanceTimersByTimeAsync(299)
    expect(pets.hovered.value).toBeNull()
    await vi.advanceTimersByTimeAsync(1)
    expect(pets.hovered.value).toBe(2)
    pets.pointer.updateRoomPetHover(10, 10, null)
    expect(pets.hovered.value).toBeNull()
  })
})
