// The room as the panel sees it: the channel's state and the members' pets
// read into the panel's fields, and the panel's room actions carried out on
// the channel and the pets.

import { toRaw } from 'vue'
import type { RoomMember } from '../../services/roomMessages'
import type { RoomSocket } from '../../services/useRoomSocket'
import type { PanelRoomSummary } from '../../models/panel/panelState'
import type { PanelRoomOps } from './panelModel'

export interface PanelRoomDeps {
  room: Pick<RoomSocket, 'roomIdInput' | 'currentRoomId' | 'roomMode' | 'canCreateRoom' | 'canJoinRoom' | 'canLeaveRoom' | 'createRoom' | 'joinRoom' | 'leaveRoom'>
  members: { value: RoomMember[] }
  pets: {
    desktopPets: { value: RoomMember[] }
    isHidden(id: number): boolean
    clearRoomPets(): void
    toggleRoomMember(id: number): void
  }
  ownId(): number
  /** The page's live settings: the members' pets read `onlyShowSelf` from them. */
  settings: { onlyShowSelf: boolean }
}

export function usePanelRoom(deps: PanelRoomDeps): { read(): PanelRoomSummary; ops: PanelRoomOps } {
  const { room, pets, settings } = deps

  const read = (): PanelRoomSummary => {
    const members = deps.members.value
    return {
      roomIdInput: room.roomIdInput.value,
      currentRoomId: room.currentRoomId.value,
      roomMode: room.roomMode.value,
      participantsLength: members.length,
      canCreateRoom: room.canCreateRoom.value,
      canJoinRoom: room.canJoinRoom.value,
      canLeaveRoom: room.canLeaveRoom.value,
      // Copies: the panel's state is sent away and must not alias the page's records.
      roomMembers: members.map((member) => ({ ...toRaw(member) })),
      localMemberId: deps.ownId(),
      dockVisibleMemberIds: pets.desktopPets.value.filter((member) => !pets.isHidden(member.id)).map((member) => member.id),
      onlyShowSelf: settings.onlyShowSelf,
    }
  }

  const ops: PanelRoomOps = {
    setRoomIdInput: (value) => void (room.roomIdInput.value = value),
    createRoom: () => room.createRoom(),
    joinRoom: () => room.joinRoom(),
    leaveRoom: () => room.leaveRoom(),
    clearRoomPets: () => pets.clearRoomPets(),
    toggleRoomMember: (memberId) => pets.toggleRoomMember(memberId),
    setOnlyShowSelf: (value) => void (settings.onlyShowSelf = value),
  }
  return { read, ops }
}
