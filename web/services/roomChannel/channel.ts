// The room channel's one state record: what the page reads (the room, its
// members, the connection), the connection record every step reads and
// writes, and the page's callbacks. Each step of the channel is a plain
// function over this record; the few calls that go from a step to one built
// on it arrive through `steps` (bound in `steps.ts`).

import { computed, ref, type ComputedRef, type Ref } from 'vue'
import {
  createCapReporter,
  createDecodeFailureReporter,
  ROOM_CAPACITY,
  type CappedType,
  type DecodedType,
  type RoomContext,
  type RoomDesktopChange,
  type RoomMember,
  type RoomMode,
} from '../roomMessages'
import { writeRoomLastSession } from '../roomLastSession'
import type { ClientSocket, RoomSocketDeps } from '../roomSocketDeps'

export type FailReason = 'connect_failed' | 'connect_timeout' | 'connect_error'
/** Why the next snapshot acknowledgement was asked for. */
export type SnapshotPurpose = 'enter' | 'restore' | null

/** What the page hears of the room's members. */
export interface RoomChannelCallbacks {
  onMemberJoin?(memberId: string, reason: 'snapshot' | 'reconnect' | 'joined'): void
  onMemberLeave?(memberId: string, reason: 'left' | 'offline'): void
  onRemoteAction?(memberId: string): void
  onRemoteEmotion?(memberId: string, emoteKey: string): void
  onRemoteDesktopChange?(change: RoomDesktopChange): void
}

/** The calls from a step to a step built on it: the backoff starts a restore, a new socket gets the push handlers. */
export interface ChannelSteps {
  connectAndRestore(channel: RoomChannel, reason: string): Promise<void>
  registerPushHandlers(channel: RoomChannel, socket: ClientSocket): void
}

export interface Backoff {
  timer: ReturnType<typeof setTimeout>
  resolve(): void
  promise: Promise<void>
}

export interface RoomChannel {
  readonly deps: RoomSocketDeps
  readonly callbacks: RoomChannelCallbacks
  readonly steps: ChannelSteps
  readonly wsUrl: string | undefined
  readonly socketPath: string

  // ---- what the page reads ----
  readonly roomMembers: Ref<RoomMember[]>
  readonly roomMode: Ref<RoomMode>
  readonly roomIdInput: Ref<string>
  readonly currentRoomId: Ref<string>
  readonly participants: Ref<string[]>
  readonly busy: Ref<boolean>
  readonly connected: Ref<boolean>
  /** The room the socket was opened for ('' for the lobby). */
  readonly connectionRoom: Ref<string>
  readonly lobbyReady: ComputedRef<boolean>
  readonly canCreateRoom: ComputedRef<boolean>
  readonly canLeaveRoom: ComputedRef<boolean>

  // ---- the connection record ----
  socket: ClientSocket | null
  /** The connect in flight, rejected when its socket is torn down. */
  pending: { reject(error: Error): void } | null
  failReason: FailReason
  /** A disconnect now is ours: it starts no reconnection and counts no outage. */
  suppressed: boolean
  pageHidden: boolean
  backoff: Backoff | null
  attempts: number
  outageStart: number | null
  reconnectAlertCounted: boolean
  firstRun: boolean
  /** Moves on whenever a connect-and-restore is superseded (login, logout, page hide, dispose). */
  connectionGeneration: number
  /** Moves on whenever the click reports stop. */
  clickGeneration: number
  clickTimer: ReturnType<typeof setTimeout> | null
  /** A leave waiting for its acknowledgement (a dismissal settles it too). */
  leaving: { settle(): void } | null
  snapshotPurpose: SnapshotPurpose
  loginWait: Promise<void> | null
  disposed: boolean

  readonly reportCap: (type: CappedType) => void
  readonly reportDecodeFailure: (type: DecodedType, payload: unknown) => void
}

export interface RoomChannelSetup {
  deps: RoomSocketDeps
  steps: ChannelSteps
  callbacks?: RoomChannelCallbacks
  roomMembers?: Ref<RoomMember[]>
  wsUrl?: string
  socketPath?: string
}

export function createRoomChannel(setup: RoomChannelSetup): RoomChannel {
  const deps = setup.deps
  const roomMode = ref<RoomMode>('idle')
  const busy = ref(false)
  const connected = ref(false)
  const connectionRoom = ref('')
  const lobbyReady = computed(() => deps.user() === null || (connected.value && connectionRoom.value === ''))
  const canCreateRoom = computed(() => roomMode.value === 'idle' && !busy.value && lobbyReady.value)
  return {
    deps,
    callbacks: setup.callbacks ?? {},
    steps: setup.steps,
    wsUrl: setup.wsUrl,
    socketPath: setup.socketPath ?? '/socket.io',
    roomMembers: setup.roomMembers ?? ref<RoomMember[]>([]),
    roomMode,
    roomIdInput: ref(''),
    currentRoomId: ref(''),
    participants: ref<string[]>([]),
    busy,
    connected,
    connectionRoom,
    lobbyReady,
    canCreateRoom,
    canLeaveRoom: computed(() => roomMode.value !== 'idle' && !busy.value),
    socket: null,
    pending: null,
    failReason: 'connect_failed',
    suppressed: false,
    pageHidden: false,
    backoff: null,
    attempts: 0,
    outageStart: null,
    reconnectAlertCounted: false,
    firstRun: true,
    connectionGeneration: 0,
    clickGeneration: 0,
    clickTimer: null,
    leaving: null,
    snapshotPurpose: null,
    loginWait: null,
    disposed: false,
    reportCap: createCapReporter({
      now: deps.now,
      warn: (message) => console.warn(message),
      diagnostic: (type) => deps.logDiagnostic('ROOM', 'push_capped', { message_type: type, limit: ROOM_CAPACITY }, 'warn'),
    }),
    reportDecodeFailure: createDecodeFailureReporter({
      now: deps.now,
      warn: (message, payload) => console.warn(message, payload),
      diagnostic: (type) => deps.logDiagnostic('SOCKET', 'protocol_decode_failed', { message_type: type, reason_code: 'invalid_shape' }, 'warn'),
      alert: () => deps.reportAlert('socket:protocol_decode_failed'),
    }),
  }
}

// ---- the user as the channel sees it ----

export const loggedIn = (channel: RoomChannel) => channel.deps.user() !== null

export function ownId(channel: RoomChannel): number {
  const id = channel.deps.user()?.id
  return typeof id === 'number' && Number.isFinite(id) ? id : 0
}

/** The room number the user record holds. */
export function storeRoomNo(channel: RoomChannel): string {
  const room = channel.deps.user()?.room_no
  return typeof room === 'string' ? room.trim() : ''
}

export function roomContext(channel: RoomChannel): RoomContext {
  const deps = channel.deps
  return {
    ownId: ownId(channel),
    defaultNickname: deps.t('nickname_default'),
    assetFileKey: deps.assetFileKey,
    characterOffsets: deps.characterOffsets,
    onMappingMiss: deps.warnMappingMiss,
  }
}

export function patchRoomNo(channel: RoomChannel, room: string): void {
  const trimmed = room.trim()
  if (channel.deps.user() !== null && storeRoomNo(channel) !== trimmed) channel.deps.patchRoomNo(trimmed)
}

export function rememberRoom(channel: RoomChannel, room: string): void {
  writeRoomLastSession(channel.deps.storage(), ownId(channel), room)
}

// ---- waiting ----

export const TIMED_OUT = Symbol('timed out')

export function raceTimeout<T>(promise: Promise<T>, ms: number): Promise<T | typeof TIMED_OUT> {
  let timer: ReturnType<typeof setTimeout> | undefined
  const timeout = new Promise<typeof TIMED_OUT>((resolve) => (timer = setTimeout(() => resolve(TIMED_OUT), ms)))
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer))
}

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))
