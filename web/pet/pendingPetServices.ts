// The pet page's calls into Parts that are not built yet, each under its
// owning Part's name and doing the least the page needs: what the panel asks
// of the room channel. Their owners replace them here.

import { ref, type Ref } from 'vue'
import { openLoginWindow } from '../shell/modalWindows'
import type { useRoomSocket } from '../services/useRoomSocket'
import type { PanelRoomSummary } from './panelState'
import type { PanelRoomOps } from './usePanelModel'

// ---- room channel, as the panel sees it ----

export type RoomSocket = ReturnType<typeof useRoomSocket>

/** The room fields the panel shows: outside a room, with the number typed so far. */
export function useRoomPanelSeams(room: RoomSocket, onlyShowSelf: Ref<boolean>): { read(): PanelRoomSummary; ops: PanelRoomOps } {
  const roomIdInput = ref('')
  const read = (): PanelRoomSummary => {
    const idle = room.roomMode.value === 'idle'
    return {
      roomIdInput: roomIdInput.value,
      currentRoomId: room.currentRoomId.value,
      roomMode: room.roomMode.value,
      participantsLength: room.participants.value.length,
      canCreateRoom: idle,
      canJoinRoom: idle,
      canLeaveRoom: !idle,
      roomMembers: [],
      localMemberId: 0,
      dockVisibleMemberIds: [],
      onlyShowSelf: onlyShowSelf.value,
    }
  }
  const ops: PanelRoomOps = {
    setRoomIdInput: (value) => void (roomIdInput.value = value),
    createRoom: async () => {},
    joinRoom: async () => {},
    leaveRoom: async () => true,
    clearRoomPets: () => {},
    toggleRoomMember: () => {},
    setOnlyShowSelf: (value) => void (onlyShowSelf.value = value),
  }
  return { read, ops }
}

// ---- login ----

/** Opens the login flow from the pet (a logged-out chest click). */
export function openLoginFlow(): Promise<void> {
  return openLoginWindow({ intent: 'login' })
}

// ---- update check and force-update lock ----

export { isForceUpdateLocked } from '../shell/forceUpdateLock'

export {
  isAppUpdaterEnabled,
  scheduleSilentAppUpdateCheck,
  setUpdaterAssetsHost,
  stopSilentAppUpdateCheck,
} from '../services/appUpdate'

// ---- the display switch ----

/** Moves the pet to the next monitor. */
export { switchDisplayMonitor } from './displaySwitch'
