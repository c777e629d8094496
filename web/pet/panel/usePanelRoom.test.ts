import { describe, expect, it, vi } from 'vitest'
import { computed, reactive, ref } from 'vue'
import type { RoomMember } from '../../services/roomMessages'
import { usePanelRoom } from './usePanelRoom'

const member = (id: number, extra: Partial<RoomMember> = {}): RoomMember => ({
  id,
  dockId: `d${id}`,
  nickname: `n${id}`,
  isOwner: false,
  online: true,
  dockVisible: true,
  left: 0,
  top: 0,
  action: 1,
  faceAction: 1,
  roleId: 'role_1501_1001',
  characterAssetId: 0,
  partId: null,
  partOffsetX: 0,
  partOffsetY: 0,
  ...extra,
})

function setup(members: RoomMember[], hidden: number[] = []) {
  const settings = reactive({ onlyShowSelf: false })
  const list = ref(members)
  const room = {
    roomIdInput: ref('12'),
    currentRoomId: ref('777'),
    roomMode: ref<'idle' | 'owner' | 'member'>('owner'),
    canCreateRoom: computed(() => false),
    canJoinRoom: computed(() => false),
    canLeaveRoom: computed(() => true),
    createRoom: vi.fn(async () => undefined),
    joinRoom: vi.fn(async () => undefined),
    leaveRoom: vi.fn(async () => true),
  }
  const pets = {
    // What the pets module counts as on the desktop: shown by its owner, online, drawn, not the user.
    desktopPets: computed(() => list.value.filter((m) => m.dockVisible && m.online && m.id !== 1)),
    isHidden: (id: number) => (settings.onlyShowSelf && id !== 1) || hidden.includes(id),
    clearRoomPets: vi.fn(),
    toggleRoomMember: vi.fn(),
  }
  const panelRoom = usePanelRoom({ room, members: list, pets, ownId: () => 1, settings })
  return { panelRoom, room, pets, settings, list }
}

describe('the room as the panel reads it', () => {
  it('counts every member and lists only the pets on this desktop that nobody hid', () => {
    const { panelRoom } = setup([member(1), member(2), member(3), member(4, { online: false }), member(5, { dockVisible: false })], [3])
    const state = panelRoom.read()
    expect(state).toMatchObject({ roomIdInput: '12', currentRoomId: '777', roomMode: 'owner', participantsLength: 5, localMemberId: 1, onlyShowSelf: false })
    expect(state.dockVisibleMemberIds).toEqual([2])
    expect(state.roomMembers.map((m) => m.id)).toEqual([1, 2, 3, 4, 5])
  })

  it("sends copies, not the page's member records", () => {
    const { panelRoom, list } = setup([member(2)])
    const copy = panelRoom.read().roomMembers[0]!
    copy.nickname = 'changed'
    expect(list.value[0]!.nickname).toBe('n2')
  })

  it('turns only-show-self into the setting the pets read, emptying the visible list', () => {
    const { panelRoom, settings } = setup([member(1), member(2)])
    panelRoom.ops.setOnlyShowSelf(true)
    expect(settings.onlyShowSelf).toBe(true)
    expect(panelRoom.read()).toMatchObject({ onlyShowSelf: true, dockVisibleMemberIds: [] })
  })

  it('carries the room actions out on the channel and the pets', async () => {
    const { panelRoom, room, pets } = setup([member(2)])
    panelRoom.ops.setRoomIdInput('424242')
    expect(room.roomIdInput.value).toBe('424242')
    await panelRoom.ops.createRoom()
    await panelRoom.ops.joinRoom()
    expect(await panelRoom.ops.leaveRoom()).toBe(true)
    panelRoom.ops.toggleRoomMember(2)
    panelRoom.ops.clearRoomPets()
    expect([room.createRoom, room.joinRoom, room.leaveRoom, pets.clearRoomPets].map((f) => f.mock.calls.length)).toEqual([1, 1, 1, 1])
    expect(pets.toggleRoomMember).toHaveBeenCalledWith(2)
  })
})
