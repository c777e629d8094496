// The room channel: one Socket.IO connection of the pet page, in the user's
// lobby or in a room. It creates, joins, restores and leaves rooms, keeps
// the member list from the pushes, relays the user's taps, emotes and looks,
// reports the click total every 30 s and reconnects with its own backoff.
// Generations guard every asynchronous step: work whose generation moved on
// stops without effect, and an old socket's late answer is dropped. The
// steps live in `roomChannel/`, each a plain function over one state record;
// this puts them together for the page.

import type { Ref } from 'vue'
import type { RoomMember } from './roomMessages'
import { defaultRoomSocketDeps, type RoomAccount, type RoomSocketDeps } from './roomSocketDeps'
import { createRoomChannel, type RoomChannelCallbacks } from './roomChannel/channel'
import { takeClickReportSlot } from './roomChannel/clickReports'
import { enterRoom } from './roomChannel/enter'
import { leaveRoom } from './roomChannel/leave'
import { bindLifecycle, resumeAfterNetworkOnline } from './roomChannel/lifecycle'
import { refreshRoomDesktop } from './roomChannel/members'
import { emitRoomDesktopChange, syncAction, syncEmotion } from './roomChannel/relays'
import { channelSteps } from './roomChannel/steps'

interface RoomSocketPlace extends RoomChannelCallbacks {
  roomMembers?: Ref<RoomMember[]>
  wsUrl?: string
  socketPath?: string
}

/** The page's account with the real services (some replaced), or every dependency given. */
export type RoomSocketOptions = RoomSocketPlace & ({ account: RoomAccount; deps?: Partial<RoomSocketDeps> } | { account?: undefined; deps: RoomSocketDeps })

export function useRoomSocket(options: RoomSocketOptions) {
  const channel = createRoomChannel({
    deps: options.account ? { ...defaultRoomSocketDeps(options.account), ...options.deps } : options.deps,
    steps: channelSteps,
    callbacks: options,
    roomMembers: options.roomMembers,
    wsUrl: options.wsUrl,
    socketPath: options.socketPath,
  })
  const dispose = bindLifecycle(channel, takeClickReportSlot(channel))

  return {
    roomMode: channel.roomMode,
    roomIdInput: channel.roomIdInput,
    currentRoomId: channel.currentRoomId,
    participants: channel.participants,
    roomMembers: channel.roomMembers,
    connected: channel.connected,
    busy: channel.busy,
    canCreateRoom: channel.canCreateRoom,
    canJoinRoom: channel.canCreateRoom,
    canLeaveRoom: channel.canLeaveRoom,
    createRoom: () => enterRoom(channel, 'create'),
    joinRoom: () => enterRoom(channel, 'join'),
    leaveRoom: () => leaveRoom(channel),
    syncAction: (_side?: 'left' | 'right') => syncAction(channel),
    syncEmotion: (emoteAssetId: unknown) => syncEmotion(channel, emoteAssetId),
    emitRoomDesktopChange: (payload?: { b: number; c?: number }) => emitRoomDesktopChange(channel, payload),
    refreshRoomDesktop: () => refreshRoomDesktop(channel),
    resumeAfterNetworkOnline: () => resumeAfterNetworkOnline(channel),
    dispose,
  }
}

export type RoomSocket = ReturnType<typeof useRoomSocket>
