// The tests' room: the pets' state record over a 1920 x 1080 window with the
// own pet in its bottom-right corner, the page's calls as spies, and joins.

import { vi } from 'vitest'
import { ref } from 'vue'
import { newRoomMember, type RoomMember } from '../../../services/roomMessages'
import { REGION_SYNC_WINDOW_MS } from './frames'
import { showRoomPet } from './members'
import { createRoomPetsState, type RoomPetsOptions } from './roomPets'

export const VIEW = { width: 1920, height: 1080 }
export const MAIN = { left: 1712, top: 869, width: 200, height: 200 }

export function fakeRoomPetOptions(overrides: Partial<RoomPetsOptions> = {}) {
  const members = ref<RoomMember[]>([])
  const flags = { onlyShowSelf: false, hoverAutoHide: true }
  const calls = { sync: vi.fn(), swallow: vi.fn(), save: vi.fn(), placements: vi.fn(() => true) }
  const options: RoomPetsOptions = {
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
    nextBubbleOffset: () => ({ offsetX: 0, offsetY: -50 }),
    syncHitRegions: calls.sync,
    setSwallowMouse: calls.swallow,
    schedulePlacementSave: calls.save,
    setRoomPetDragging: () => {},
    ...overrides,
  }
  return { options, members, flags, calls }
}

/** Members with a look, put on the desktop as they would join. */
export function addMembers(members: { value: RoomMember[] }, ids: number[]): void {
  members.value = [...members.value, ...ids.map((id) => ({ ...newRoomMember(id, `m${id}`), roleId: 'role_1501_1001' }))]
}

export function fakeRoomPets(overrides: Partial<RoomPetsOptions> = {}) {
  const { options, members, flags, calls } = fakeRoomPetOptions(overrides)
  const pets = createRoomPetsState(options)
  const join = async (...ids: number[]) => {
    addMembers(members, ids)
    for (const id of ids) showRoomPet(pets, String(id), 'joined')
    await nextFrame()
  }
  return { members, pets, flags, calls, join }
}

/** Runs the next animation frame and what it renders, and the region sync's window after it. */
export const nextFrame = () => vi.advanceTimersByTimeAsync(20 + REGION_SYNC_WINDOW_MS + 20)

