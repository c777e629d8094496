// The room channel: one Socket.IO connection of the pet page, in the user's
// lobby or in a room. It creates, joins, restores and leaves rooms, keeps
// the member list from the pushes, relays the user's taps, emotes and looks,
// reports the click total every 30 s and reconnects with its own backoff.
// Generations guard every asynchronous step: work whose generation moved on
// stops without effect, and an old socket's late answer is dropped.

import { computed, ref, type Ref } from 'vue'
import type { UnlistenFn } from '../shell/bridge'
import { clearRoomLastSession, readRoomLastSession, writeRoomLastSession } from './roomLastSession'
import {
  RoomDecodeError,
  applyDesktopData,
  applyMemberJoined,
  applyMemberLeft,
  applyMemberOffline,
  applyRoomChange,
  applySnapshot,
  createCapReporter,
  createDecodeFailureReporter,
  decodeForcedDisconnectCode,
  decodeMemberEmote,
  dismissalCounts,
  ROOM_CAPACITY,
  type CappedType,
  type DecodedType,
  type MemberListResult,
  type RoomContext,
  type RoomDesktopChange,
  type RoomEffect,
  type RoomMember,
  type RoomMode,
} from './roomMessages'
import { defaultRoomSocketDeps, type ClientSocket, type RoomSocketDeps } from './roomSocketDeps'

export const FIRST_CONNECTION_DELAY_MS = 250
export const CONNECT_TIMEOUT_MS = 10_000
export const READY_WAIT_MS = 8000
export const READY_POLL_MS = 16
export const SNAPSHOT_ACK_TIMEOUT_MS = 5000
export const LEAVE_ACK_TIMEOUT_MS = 8000
export const CLICK_REPORT_INTERVAL_MS = 30_000
export const CLICK_REPORT_ACK_TIMEOUT_MS = 30_000
export const LOGIN_WAIT_POLL_MS = 50
export const LOGIN_WAIT_MS = 10_000
export const CATALOG_WAIT_MS = 5000
export const RECONNECT_DELAYS_MS = [5000, 10_000, 20_000, 40_000, 60_000, 120_000] as const
export const CLICK_REPORT_SUCCESS_EVENT = 'plim-click-report-success'
export const AUTH_LOGIN_SUCCESS_EVENT = 'plim-auth-login-success'
export const AUTH_LOGOUT_EVENT = 'plim-auth-logout'

export type { RoomMember, RoomDesktopChange, RoomMode }

export interface RoomSocketOptions {
  roomMembers?: Ref<RoomMember[]>
  wsUrl?: string
  socketPath?: string
  onMemberJoin?(memberId: string, reason: 'snapshot' | 'reconnect' | 'joined'): void
  onMemberLeave?(memberId: string, reason: 'left' | 'offline'): void
  onRemoteAction?(memberId: string): void
  onRemoteEmotion?(memberId: string, emoteKey: string): void
  onRemoteDesktopChange?(change: RoomDesktopChange): void
  deps?: Partial<RoomSocketDeps>
}

type FailReason = 'connect_failed' | 'connect_timeout' | 'connect_error'
type Purpose = 'enter' | 'restore' | null
const TIMED_OUT = Symbol('timed out')

/** The registered click reporter of the mounted channel (at most one). */
let clickReportSlot: (() => Promise<void>) | null = null

/** Runs the mounted channel's click report once, without scheduling a next one. */
export function flushRoomClickReport(): Promise<void> {
  return clickReportSlot ? clickReportSlot() : Promise.resolve()
}

function raceTimeout<T>(promise: Promise<T>, ms: number): Promise<T | typeof TIMED_OUT> {
  let timer: ReturnType<typeof setTimeout> | undefined
  const timeout = new Promise<typeof TIMED_OUT>((resolve) => (timer = setTimeout(() => resolve(TIMED_OUT), ms)))
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer))
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

function socketOrigin(host: string): string {
  try {
    return new URL(host).origin
  } catch {
    return host
  }
}

export function useRoomSocket(options: RoomSocketOptions = {}) {
  const deps: RoomSocketDeps = { ...defaultRoomSocketDeps(), ...options.deps }
  const roomMembers = options.roomMembers ?? ref<RoomMember[]>([])
  const socketPath = options.socketPath ?? '/socket.io'

  // ---- room state ----
  const roomMode = ref<RoomMode>('idle')
  const roomIdInput = ref('')
  const currentRoomId = ref('')
  const participants = ref<string[]>([])
  const busy = ref(false)
  const connected = ref(false)
  const connectionRoom = ref('')

  const loggedIn = () => deps.user() !== null
  const ownId = () => {
    const id = deps.user()?.id
    return typeof id === 'number' && Number.isFinite(id) ? id : 0
  }
  const storeRoomNo = () => {
    const room = deps.user()?.room_no
    return typeof room === 'string' ? room.trim() : ''
  }
  const lobbyReady = computed(() => !loggedIn() || (connected.value && connectionRoom.value === ''))
  const canCreateRoom = computed(() => roomMode.value === 'idle' && !busy.value && lobbyReady.value)
  const canJoinRoom = canCreateRoom
  const canLeaveRoom = computed(() => roomMode.value !== 'idle' && !busy.value)

  // ---- connection record ----
  let socket: ClientSocket | null = null
  let pending: { reject(error: Error): void } | null = null
  let failReason: FailReason = 'connect_failed'
  let suppressed = false
  let pageHidden = false
  let backoff: { timer: ReturnType<typeof setTimeout>; resolve(): void; promise: Promise<void> } | null = null
  let attempts = 0
  let outageStart: number | null = null
  let reconnectAlertCounted = false
  let firstRun = true
  let connectionGeneration = 0
  let clickGeneration = 0
  let clickTimer: ReturnType<typeof setTimeout> | null = null
  let leaving: { settle(): void } | null = null
  let snapshotPurpose: Purpose = null
  let loginWait: Promise<void> | null = null
  let disposed = false

  const ctx = (): RoomContext => ({
    ownId: ownId(),
    defaultNickname: deps.t('nickname_default'),
    assetFileKey: deps.assetFileKey,
    characterOffsets: deps.characterOffsets,
    onMappingMiss: deps.warnMappingMiss,
  })

  const reportCap = createCapReporter({
    now: deps.now,
    warn: (message) => console.warn(message),
    diagnostic: (type) => deps.logDiagnostic('ROOM', 'push_capped', { message_type: type, limit: ROOM_CAPACITY }, 'warn'),
  })

  const reportDecodeFailure = createDecodeFailureReporter({
    now: deps.now,
    warn: (message, payload) => console.warn(message, payload),
    diagnostic: (type) => deps.logDiagnostic('SOCKET', 'protocol_decode_failed', { message_type: type, reason_code: 'invalid_shape' }, 'warn'),
    alert: () => deps.reportAlert('socket:protocol_decode_failed'),
  })

  // ---- small helpers ----
  const releaseSuppressionSoon = () => queueMicrotask(() => (suppressed = pageHidden))

  function patchRoomNo(room: string): void {
    const trimmed = room.trim()
    if (deps.user() !== null && storeRoomNo() !== trimmed) deps.patchRoomNo(trimmed)
  }

  function rememberRoom(room: string): void {
    writeRoomLastSession(deps.storage(), ownId(), room)
  }

  function cancelBackoff(): void {
    if (!backoff) return
    clearTimeout(backoff.timer)
    backoff.resolve()
    backoff = null
  }

  function dropSocket(): void {
    const old = socket
    socket = null
    connected.value = false
    if (old) {
      old.off()
      old.disconnect()
    }
  }

  function teardownSocket(reason: string): void {
    suppressed = true
    cancelBackoff()
    stopClickReports()
    pending?.reject(new Error(`teardown: ${reason}`))
    dropSocket()
    releaseSuppressionSoon()
  }

  function applyEffects(effects: RoomEffect[]): void {
    for (const effect of effects) {
      try {
        if (effect.kind === 'join') options.onMemberJoin?.(effect.id, effect.reason)
        else if (effect.kind === 'leave') options.onMemberLeave?.(effect.id, effect.reason)
        else if (effect.kind === 'action') options.onRemoteAction?.(effect.id)
        else if (effect.kind === 'emotion') options.onRemoteEmotion?.(effect.id, effect.key)
        else if (effect.kind === 'desktop') options.onRemoteDesktopChange?.(effect.change)
        else if (effect.kind === 'leave-locally') leaveRoomLocally()
        else if (effect.kind === 'request-desktop') refreshRoomDesktop()
      } catch (error) {
        console.warn('[ROOM-SIO] page callback failed', error)
      }
    }
  }

  /** Takes a message's new member list; `type` names the message when its contents may have been cut. */
  function commit(result: MemberListResult, type?: CappedType): void {
    roomMembers.value = result.members
    participants.value = result.participants
    if (result.capped && type) reportCap(type)
    applyEffects(result.effects)
  }

  // ---- emits ----
  function sendable(payload: unknown): boolean {
    if (payload === undefined || payload === null) return false
    return !(typeof payload === 'object' && !Array.isArray(payload) && Object.keys(payload).length === 0)
  }

  function emit(event: string, payload?: unknown): void {
    if (!socket || !connected.value) return
    if (sendable(payload)) socket.emit(event, payload)
    else socket.emit(event)
  }

  /** Resolves with the acknowledgement; never settles when the answer belongs to an old socket. */
  function emitWithAck(event: string, payload: unknown): Promise<unknown> {
    const sentOn = socket
    if (!sentOn || !connected.value) return Promise.reject(new Error('socket not connected'))
    return new Promise((resolve) => {
      const onAck = (ack: unknown) => {
        if (socket !== sentOn || !connected.value) return
        const code = deps.parseSocketAckCode(ack)
        if (code !== undefined && !deps.isApiSuccess(code)) deps.logSocketAckError(event, code)
        try {
          deps.handleSocketAckCode(ack)
        } catch (error) {
          console.warn('[ROOM-SIO] ack handling failed', error)
        }
        resolve(ack)
      }
      if (sendable(payload)) sentOn.emit(event, payload, onAck)
      else sentOn.emit(event, onAck)
    })
  }

  // ---- connecting ----
  function buildQuery(room: string): Record<string, string> {
    const query: Record<string, string> = {}
    const token = deps.token()
    if (token !== '') query.token = token
    if (room !== '') query.rm = room
    else if (ownId() > 0) query.rm = String(ownId())
    else throw new Error('socket handshake requires userInfo.id')
    return query
  }

  function connectSocket(opts: { roomNo?: string; forceNewConnection?: boolean; reconnectAttempt?: number }): Promise<void> {
    const room = (opts.roomNo ?? '').trim()
    if (connected.value && socket && !opts.forceNewConnection && connectionRoom.value === room) return Promise.resolve()
    if (socket || pending) teardownSocket('replaced')
    let query: Record<string, string>
    try {
      query = buildQuery(room)
    } catch (error) {
      return Promise.reject(error)
    }
    connectionRoom.value = room
    failReason = 'connect_failed'
    const host = options.wsUrl ?? deps.apiHost()
    const created = deps.connect(socketOrigin(host), {
      path: socketPath,
      transports: ['websocket'],
      upgrade: false,
      forceNew: true,
      reconnection: false,
      timeout: CONNECT_TIMEOUT_MS,
      query,
    })
    socket = created
    created.on('disconnect', (reason: string) => onDisconnect(created, reason))
    registerPushHandlers(created)
    return new Promise<void>((resolve, reject) => {
      let settled = false
      const settle = () => {
        if (settled) return false
        settled = true
        clearTimeout(timer)
        if (pending === attempt) pending = null
        return true
      }
      const attempt = {
        reject(error: Error) {
          if (settle()) reject(error)
        },
      }
      pending = attempt
      const timer = setTimeout(() => {
        if (!settle()) return
        failReason = 'connect_timeout'
        teardownSocket('timeout')
        reject(new Error('connect timeout'))
      }, CONNECT_TIMEOUT_MS)
      created.on('connect', () => {
        if (!settle()) return
        connected.value = true
        deps.logSocketConnected()
        queueMicrotask(resolve)
      })
      created.on('connect_error', (error: unknown) => {
        if (!settle()) return
        failReason = 'connect_error'
        const message = error instanceof Error ? error.message : String(error)
        const transport = created.io?.engine?.transport?.name ?? 'unknown'
        const detail = [message, `url=${host}`, `path=${socketPath}`, `hasToken=${query.token !== undefined}`, `rm=${query.rm}`, `transport=${transport}`].join(' ')
        console.warn('[ROOM-SIO] connect_error', detail)
        deps.reportAlert('socket:connect_failed')
        if (opts.reconnectAttempt === undefined) deps.logSocketConnectError(detail)
        deps.reportNetworkTransportFailure('socket')
        suppressed = true
        teardownSocket('connect_error')
        reject(error instanceof Error ? error : new Error(message))
      })
    })
  }

  function onDisconnect(from: ClientSocket, reason: string): void {
    deps.logSocketDisconnected(reason)
    if (!suppressed) {
      outageStart ??= deps.now()
      if (reason !== 'io client disconnect') deps.reportNetworkTransportFailure('socket')
    }
    connected.value = false
    stopClickReports()
    if (socket === from) socket = null
    void scheduleReconnect(reason)
  }

  async function ensureConnected(opts: { roomNo?: string; forceNewConnection?: boolean; reconnectAttempt?: number }): Promise<boolean> {
    try {
      await connectSocket(opts)
      return true
    } catch (error) {
      outageStart ??= deps.now()
      connected.value = false
      teardownSocket('connect failed')
      const message = error instanceof Error ? error.message : String(error)
      if (message !== 'connect aborted' && !message.startsWith('teardown:')) {
        deps.reportNetworkTransportFailure('socket')
        queueMicrotask(() => void scheduleReconnect('connect_failed'))
      }
      return false
    }
  }

  async function waitUntilSocketConnected(timeoutMs = READY_WAIT_MS, generation?: number): Promise<boolean> {
    const end = deps.now() + timeoutMs
    while (!connected.value) {
      if (generation !== undefined && generation !== connectionGeneration) return false
      if (deps.now() >= end) break
      await sleep(READY_POLL_MS)
    }
    return connected.value
  }

  function waitUntilSocketEmitSafe(generation?: number): boolean {
    if (generation !== undefined && generation !== connectionGeneration) return false
    return connected.value && socket !== null && (socket.io?.engine?.transport?.name ?? 'websocket') === 'websocket'
  }

  // ---- reconnection ----
  const isBackoffReason = (reason: string) => reason.startsWith('reconnect-timer#')
  const statusAllowsTimer = () => ['online', 'unknown'].includes(deps.networkStatus())

  function reportReconnectFailure(reasonCode: string): void {
    deps.logDiagnostic(
      'SOCKET',
      'reconnect_failed',
      {
        attempt: attempts,
        reason_code: reasonCode,
        next_delay_ms: statusAllowsTimer() ? RECONNECT_DELAYS_MS[Math.min(attempts, 5)] : undefined,
        network_status: deps.networkStatus(),
      },
      'warn',
    )
    if (!reconnectAlertCounted) {
      reconnectAlertCounted = true
      deps.reportAlert('room:reconnect_failed')
    }
  }

  function scheduleReconnect(reason: string): Promise<void> {
    if (suppressed || reason === 'io client disconnect' || !loggedIn() || deps.token() === '') return Promise.resolve()
    if (['offline', 'reconnecting', 'degraded'].includes(deps.networkStatus())) return Promise.resolve()
    if (backoff) return backoff.promise
    const delay = RECONNECT_DELAYS_MS[Math.min(attempts, 5)]!
    let resolve!: () => void
    const promise = new Promise<void>((done) => (resolve = done))
    const timer = setTimeout(() => {
      backoff = null
      resolve()
      if (suppressed || !loggedIn() || deps.token() === '' || !statusAllowsTimer()) return
      attempts += 1
      connectAndRestore(`reconnect-timer#${attempts}`).catch(() => {
        reportReconnectFailure('unexpected_error')
        void scheduleReconnect('unexpected_error')
      })
    }, delay)
    backoff = { timer, resolve, promise }
    return promise
  }

  function failAndReconnect(): void {
    teardownSocket('fail')
    queueMicrotask(() => void scheduleReconnect('fail'))
  }

  async function connectAndRestore(reason: string): Promise<void> {
    const generation = ++connectionGeneration
    const current = () => generation === connectionGeneration
    if (firstRun) {
      firstRun = false
      await sleep(FIRST_CONNECTION_DELAY_MS)
      if (!current()) return
    }
    if (currentRoomId.value === '') currentRoomId.value = storeRoomNo() || readRoomLastSession(deps.storage(), ownId())?.roomId || ''
    const backoffAttempt = isBackoffReason(reason)
    const ok = await ensureConnected({ roomNo: currentRoomId.value, reconnectAttempt: backoffAttempt ? attempts : undefined })
    if (!current()) return
    if (!ok) {
      if (backoffAttempt) reportReconnectFailure(failReason)
      return
    }
    const ready = await waitUntilSocketConnected(READY_WAIT_MS, generation)
    if (!current()) return
    if (!ready) {
      if (backoffAttempt) reportReconnectFailure('ready_timeout')
      void scheduleReconnect('ready_timeout')
      return
    }
    if (!waitUntilSocketEmitSafe(generation)) {
      if (!current()) return
      if (backoffAttempt) reportReconnectFailure('emit_not_ready')
      void scheduleReconnect('emit_not_ready')
      return
    }
    const room = currentRoomId.value.trim()
    if (room !== '') {
      snapshotPurpose = 'restore'
      const answered = emitWithAck('rm', { r: room }).then(
        (ack) => (current() ? handleSnapshotAck(ack) : undefined),
        () => undefined,
      )
      if ((await raceTimeout(answered, SNAPSHOT_ACK_TIMEOUT_MS)) === TIMED_OUT) {
        deps.logDiagnostic('ROOM', 'restore_ack_timeout', { timeout_ms: SNAPSHOT_ACK_TIMEOUT_MS }, 'warn')
        if (current()) failAndReconnect()
      }
      if (!current() || !connected.value) return
    } else snapshotPurpose = null
    if (!current()) return
    if (backoffAttempt) {
      deps.logDiagnostic('SOCKET', 'reconnected', { attempts, outage_ms: outageStart === null ? undefined : deps.now() - outageStart }, 'info')
    }
    outageStart = null
    attempts = 0
    reconnectAlertCounted = false
    startClickReports()
  }

  async function reconnectForRoom(room: string): Promise<boolean> {
    if (!(await ensureConnected({ roomNo: room, forceNewConnection: true }))) return false
    if (!(await waitUntilSocketConnected(READY_WAIT_MS))) return false
    if (!waitUntilSocketEmitSafe()) return false
    outageStart = null
    reconnectAlertCounted = false
    startClickReports()
    return true
  }

  // ---- snapshots and room desktop data ----
  function knownRoom(): string {
    return currentRoomId.value || storeRoomNo() || readRoomLastSession(deps.storage(), ownId())?.roomId || ''
  }

  function handleSnapshotAck(ack: unknown): void {
    const purpose = snapshotPurpose
    snapshotPurpose = null
    const lastSession = readRoomLastSession(deps.storage(), ownId())
    const restoringKnown = purpose === 'restore' && knownRoom() !== '' && (roomMode.value !== 'idle' || storeRoomNo() !== '' || lastSession !== null)
    const code = deps.parseSocketAckCode(ack)
    if (code === undefined || !deps.isApiSuccess(code)) {
      if (code === 80007) {
        if (restoringKnown) deps.showToast(deps.t('rooms_dismissed'))
        leaveRoomLocally()
      } else failAndReconnect()
      return
    }
    let result: ReturnType<typeof applySnapshot>
    try {
      result = applySnapshot(roomMembers.value, (ack as Record<string, unknown>).d, ctx())
    } catch (error) {
      console.warn('[ROOM-SIO] snapshot failed', error)
      result = null
    }
    if (result === null) {
      failAndReconnect()
      return
    }
    currentRoomId.value = result.roomId
    roomIdInput.value = result.roomId
    rememberRoom(result.roomId)
    patchRoomNo(result.roomId)
    commit(result, 'rm')
    roomMode.value = result.isOwner ? 'owner' : 'member'
    refreshRoomDesktop()
  }

  async function handleDesktopData(data: unknown): Promise<void> {
    if (!(await deps.waitForAppearanceCatalog(CATALOG_WAIT_MS))) console.warn('[ROOM-SIO] appearance_asset 目录未就绪，rd 将降级映射')
    try {
      commit(applyDesktopData(roomMembers.value, participants.value, data, ctx()), 'rd')
    } catch (error) {
      console.warn('[ROOM-SIO] rd failed', error)
    }
  }

  function refreshRoomDesktop(): void {
    const room = currentRoomId.value.trim()
    if (roomMode.value === 'idle' && room === '') return
    if (room === '' || !connected.value) return
    emitWithAck('rd', { r: room }).then(
      (ack) => handleDesktopData(ack),
      () => undefined,
    )
  }

  // ---- pushes ----
  function decoded(type: DecodedType, payload: unknown, work: () => void): void {
    try {
      work()
    } catch (error) {
      if (!(error instanceof RoomDecodeError)) console.warn(`[ROOM-SIO] ${type} handling failed`, error)
      reportDecodeFailure(type, payload)
    }
  }

  function registerPushHandlers(on: ClientSocket): void {
    const members = () => roomMembers.value
    const idle = () => roomMode.value === 'idle'
    on.on('rj', (payload: unknown) => idle() || decoded('rj', payload, () => commit(applyMemberJoined(members(), participants.value, payload, ctx()), 'rj')))
    on.on('rl', (payload: unknown) => idle() || decoded('rl', payload, () => commit(applyMemberLeft(members(), participants.value, payload, ctx()))))
    on.on('ro', (payload: unknown) => idle() || decoded('ro', payload, () => commit(applyMemberOffline(members(), participants.value, payload))))
    on.on('rc', (payload: unknown) =>
      decoded('rc', payload, () => {
        const result = applyRoomChange(members(), participants.value, payload, ctx())
        if (result.empty) console.warn('[ROOM-SIO] rc 形态二无有效用户 ID', payload)
        commit(result, 'rc')
      }),
    )
    on.on('ru', (payload: unknown) => decoded('ru', payload, () => applyEffects(decodeMemberEmote(payload, ctx()))))
    on.on('rd', (payload: unknown) => void handleDesktopData(payload))
    on.on('rs', (payload: unknown) => {
      try {
        onRoomDismissed(payload)
      } catch (error) {
        console.warn('[ROOM-SIO] rs handling failed', error)
      }
    })
    on.on('fd', (payload: unknown) => {
      try {
        onForcedDisconnect(on, payload)
      } catch (error) {
        console.warn('[ROOM-SIO] fd handling failed', error)
      }
    })
  }

  function onRoomDismissed(payload: unknown): void {
    const userRoom = currentRoomId.value || connectionRoom.value || storeRoomNo()
    if (!dismissalCounts(payload, roomMode.value, userRoom)) return
    if (leaving) {
      leaving.settle()
      return
    }
    deps.showToast(deps.t('rooms_dismissed'))
    leaveRoomLocally()
  }

  function onForcedDisconnect(from: ClientSocket, payload: unknown): void {
    if (from !== socket) return
    suppressed = true
    cancelBackoff()
    attempts = 0
    outageStart = null
    const code = decodeForcedDisconnectCode(payload)
    deps.showToast(code === 90002 ? deps.codeError(90002) : deps.t('rooms_disconnect'))
    deps.logSocketDisconnected(`fd c=${code === 0 ? 'unknown' : code}`)
    deps.logoutAccount()
    stopClickReports()
    pending?.reject(new Error('fd'))
    dropSocket()
    releaseSuppressionSoon()
  }

  // ---- room operations ----
  function actionFailed(action: string, stage: string, reasonCode: string, level: 'warn' | 'error', ackCode?: number): void {
    const fields: Record<string, string | number> = { action, stage, reason_code: reasonCode }
    if (ackCode !== undefined) fields.ack_code = ackCode
    deps.logDiagnostic('ROOM', 'action_failed', fields, level)
  }

  function trackFail(action: 'create' | 'join' | 'leave', code: string): void {
    if (code !== '') deps.tracking.fail(action, code)
  }

  function requireConnected(action: 'create' | 'join' | 'leave'): boolean {
    if (connected.value) return true
    deps.showToast(`${deps.codeError(1)}[websocket]`)
    actionFailed(action, 'precondition', 'socket_disconnected', 'warn')
    trackFail(action, 'websocket_error')
    deps.reportAlert(`room:${action}_failed`)
    return false
  }

  function resetRoomState(opts: { retainPersistedRoom?: boolean } = {}): void {
    const wasIdle = roomMode.value === 'idle'
    busy.value = false
    roomMode.value = 'idle'
    currentRoomId.value = ''
    participants.value = []
    roomMembers.value = []
    if (!wasIdle) roomIdInput.value = ''
    if (!opts.retainPersistedRoom) {
      clearRoomLastSession(deps.storage())
      patchRoomNo('')
    }
  }

  function leaveRoomLocally(): void {
    const hadRoomConnection = connectionRoom.value !== ''
    resetRoomState()
    if (hadRoomConnection) void reconnectForRoom('')
  }

  async function restoreExistingRoom(action: 'create' | 'join'): Promise<void> {
    const generation = connectionGeneration
    const own = ownId()
    try {
      const data = deps.unwrapApiData(await deps.userInfo()) as { room_no?: unknown } | null
      if (generation !== connectionGeneration || !loggedIn() || ownId() !== own) return
      const room = typeof data?.room_no === 'string' ? data.room_no.trim() : ''
      if (room === '') {
        deps.logDiagnostic('ROOM', 'restore_existing_failed', { action, reason_code: 'room_id_missing' }, 'warn')
        return
      }
      currentRoomId.value = room
      patchRoomNo(room)
      rememberRoom(room)
      await connectAndRestore(`restore-existing:${action}`)
    } catch (error) {
      const code = deps.parseApiErrorCode(error)
      deps.logDiagnostic('ROOM', 'restore_existing_failed', { action, reason_code: code === undefined ? 'api_error' : String(code) }, 'warn')
      deps.showApiErrorToast(error)
    }
  }

  async function enterRoom(action: 'create' | 'join'): Promise<void> {
    if (!canCreateRoom.value) return
    let room = ''
    if (action === 'join') {
      room = roomIdInput.value.trim()
      if (room === '') {
        deps.showToast(deps.t('rooms_input_required'))
        trackFail('join', 'room_id_required')
        return
      }
    }
    if (!requireConnected(action)) return
    const texts =
      action === 'create'
        ? { reconnect: '[ROOM] 创建房间后重连失败', failed: '[ROOM] 创建房间失败' }
        : { reconnect: '[ROOM] 加入房间后重连失败', failed: '[ROOM] 加入房间失败' }
    busy.value = true
    try {
      if (action === 'create') {
        const data = deps.unwrapApiData(await deps.createRoom()) as { room_no?: unknown } | null
        room = data?.room_no === undefined || data?.room_no === null ? '' : String(data.room_no).trim()
        if (room === '') {
          console.warn('[ROOM] 创建房间失败：未返回房间号')
          actionFailed(action, 'response', 'room_id_missing', 'error')
          trackFail(action, 'room_id_missing')
          deps.reportAlert('room:create_failed')
          leaveRoomLocally()
          return
        }
      } else deps.unwrapApiData(await deps.joinRoom(room))
      currentRoomId.value = room
      roomMode.value = action === 'create' ? 'owner' : 'member'
      patchRoomNo(room)
      rememberRoom(room)
      if (!(await reconnectForRoom(room))) {
        console.warn(texts.reconnect)
        actionFailed(action, 'socket_reconnect', 'connect_failed', 'error')
        trackFail(action, 'websocket_error')
        deps.reportAlert(`room:${action}_failed`)
        failAndReconnect()
        return
      }
      snapshotPurpose = 'enter'
      deps.tracking.succ(action, room)
      // A lost acknowledgement must not hold the room actions for good.
      await raceTimeout(emitWithAck('rm', { r: room }).then(handleSnapshotAck), SNAPSHOT_ACK_TIMEOUT_MS)
    } catch (error) {
      console.warn(texts.failed, error)
      const code = deps.parseApiErrorCode(error)
      const reasonCode = code === undefined ? 'api_error' : String(code)
      actionFailed(action, 'api', reasonCode, 'error')
      trackFail(action, reasonCode)
      deps.reportAlert(`room:${action}_failed`)
      if (code === 80003) {
        await restoreExistingRoom(action)
        return
      }
      deps.showApiErrorToast(error)
      if (currentRoomId.value !== '') failAndReconnect()
      else leaveRoomLocally()
    } finally {
      busy.value = false
    }
  }

  async function leaveRoom(): Promise<boolean> {
    if (roomMode.value === 'idle') return true
    if (busy.value) return false
    if (!requireConnected('leave')) return false
    const room = currentRoomId.value
    busy.value = true
    let left = false
    let timer: ReturnType<typeof setTimeout> | undefined
    try {
      type Outcome = { kind: 'ack'; ack: unknown } | { kind: 'dismissed' } | { kind: 'timeout' }
      const outcome = await new Promise<Outcome>((resolve, reject) => {
        leaving = { settle: () => resolve({ kind: 'dismissed' }) }
        timer = setTimeout(() => resolve({ kind: 'timeout' }), LEAVE_ACK_TIMEOUT_MS)
        emitWithAck('rl', { r: room }).then((ack) => resolve({ kind: 'ack', ack }), reject)
      })
      if (outcome.kind === 'timeout') {
        actionFailed('leave', 'ack', 'timeout', 'warn')
        trackFail('leave', 'api_error')
        deps.reportAlert('room:leave_failed')
        return false
      }
      if (outcome.kind === 'ack') {
        const code = deps.parseSocketAckCode(outcome.ack)
        if (code === undefined || !deps.isApiSuccess(code)) {
          deps.reportAlert('room:leave_failed')
          if (code === undefined) actionFailed('leave', 'ack', 'invalid_ack', 'warn')
          else actionFailed('leave', 'ack', 'non_success_ack', 'warn', code)
          trackFail('leave', code === undefined ? 'api_error' : String(code))
          return false
        }
      }
      deps.tracking.succ('leave', room)
      resetRoomState()
      left = true
      if (!(await reconnectForRoom(''))) {
        console.warn('[ROOM] 离房后大厅重连失败')
        actionFailed('leave', 'lobby_reconnect', 'connect_failed', 'warn')
      }
      return true
    } catch (error) {
      console.warn('[ROOM] leave failed', error)
      actionFailed('leave', 'socket', 'unexpected_error', 'error')
      if (!left) {
        trackFail('leave', 'api_error')
        deps.reportAlert('room:leave_failed')
      }
      return left
    } finally {
      clearTimeout(timer)
      leaving = null
      busy.value = false
    }
  }

  // ---- relays ----
  const inRoomAndConnected = () => roomMode.value !== 'idle' && connected.value

  function syncAction(_side?: 'left' | 'right'): void {
    if (inRoomAndConnected()) emit('rc')
  }

  function syncEmotion(emoteAssetId: unknown): void {
    if (roomMode.value === 'idle') return
    emit('re', { e: emoteAssetId })
  }

  function emitRoomDesktopChange(payload?: { b: number; c?: number }): void {
    if (inRoomAndConnected()) emit('rc', payload)
  }

  async function resumeAfterNetworkOnline(): Promise<void> {
    if (!loggedIn() || deps.token() === '') return
    if (connected.value) await connectAndRestore('network-online')
    else await scheduleReconnect('network-online')
  }

  // ---- click reports ----
  function stopClickReports(): void {
    clickGeneration += 1
    if (clickTimer !== null) clearTimeout(clickTimer)
    clickTimer = null
  }

  function startClickReports(): void {
    stopClickReports()
    if (loggedIn()) void reportClicks(true, clickGeneration)
  }

  async function reportClicks(reschedule: boolean, generation: number): Promise<void> {
    const ready = () => generation === clickGeneration && connected.value && loggedIn()
    if (!ready()) return
    try {
      const gross = await deps.resolveClickReportGrossTotal()
      if (!ready()) return
      const ack = await raceTimeout(emitWithAck('cr', { num: gross.total }), CLICK_REPORT_ACK_TIMEOUT_MS)
      if (reschedule && loggedIn() && generation === clickGeneration) {
        clickTimer = setTimeout(() => void reportClicks(true, generation), CLICK_REPORT_INTERVAL_MS)
      }
      if (ack === TIMED_OUT || generation !== clickGeneration || !deps.isApiSuccess(deps.parseSocketAckCode(ack))) return
      await deps.persistCumulativeClickCount(gross.total, deps.user()?.cuid ?? '')
      deps.applyClickReportSuccess(gross.total, gross.includedLocal)
      deps.page().dispatchEvent(new CustomEvent(CLICK_REPORT_SUCCESS_EVENT))
    } catch {
      // A failed report changes nothing; the next one sends a new total.
    }
  }

  const flushReporter = () => reportClicks(false, clickGeneration)
  clickReportSlot = flushReporter

  // ---- lifecycle ----
  function onLogout(): void {
    connectionGeneration += 1
    cancelBackoff()
    attempts = 0
    outageStart = null
    stopClickReports()
    teardownSocket('logout')
    resetRoomState({ retainPersistedRoom: true })
  }

  function onLoginSuccess(): void {
    if (loginWait || disposed) return
    loginWait = (async () => {
      const end = deps.now() + LOGIN_WAIT_MS
      while (!(deps.token() !== '' && loggedIn() && ownId() > 0)) {
        if (deps.now() >= end || disposed) return
        await sleep(LOGIN_WAIT_POLL_MS)
      }
      await connectAndRestore('login')
    })().finally(() => (loginWait = null))
  }

  function onPageHide(): void {
    suppressed = true
    pageHidden = true
    connectionGeneration += 1
    cancelBackoff()
    attempts = 0
    outageStart = null
    pending?.reject(new Error('pagehide'))
    stopClickReports()
    dropSocket()
  }

  const page = deps.page()
  page.addEventListener('pagehide', onPageHide)
  page.addEventListener(AUTH_LOGIN_SUCCESS_EVENT, onLoginSuccess)
  page.addEventListener(AUTH_LOGOUT_EVENT, onLogout)
  const busListeners: UnlistenFn[] = []
  const keep = (registration: Promise<UnlistenFn>) =>
    registration.then(
      (release) => (disposed ? release() : busListeners.push(release)),
      (error: unknown) => console.warn('[ROOM-SIO] listener failed', error),
    )
  keep(deps.listenLoginSuccess(onLoginSuccess))
  keep(deps.listenLogout(onLogout))

  function dispose(): void {
    disposed = true
    connectionGeneration += 1
    cancelBackoff()
    attempts = 0
    outageStart = null
    page.removeEventListener('pagehide', onPageHide)
    page.removeEventListener(AUTH_LOGIN_SUCCESS_EVENT, onLoginSuccess)
    page.removeEventListener(AUTH_LOGOUT_EVENT, onLogout)
    for (const release of busListeners.splice(0)) release()
    if (clickReportSlot === flushReporter) clickReportSlot = null
    stopClickReports()
    teardownSocket('dispose')
  }

  return {
    roomMode,
    roomIdInput,
    currentRoomId,
    participants,
    roomMembers,
    connected,
    busy,
    canCreateRoom,
    canJoinRoom,
    canLeaveRoom,
    createRoom: () => enterRoom('create'),
    joinRoom: () => enterRoom('join'),
    leaveRoom,
    syncAction,
    syncEmotion,
    emitRoomDesktopChange,
    refreshRoomDesktop,
    resumeAfterNetworkOnline,
    dispose,
  }
}

export type RoomSocket = ReturnType<typeof useRoomSocket>
