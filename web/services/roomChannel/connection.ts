// The channel's socket: opening it for the lobby or a room (websocket only,
// a new manager each time, no reconnection of the library's own), the
// tear-down that makes the next disconnect ours, and the waits until a new
// socket is connected and safe to emit on.

import type { ClientSocket } from '../roomSocketDeps'
import { ownId, sleep, type RoomChannel } from './channel'
import { startClickReports, stopClickReports } from './clickReports'
import { cancelBackoff, scheduleReconnect } from './reconnection'

export const CONNECT_TIMEOUT_MS = 10_000
export const READY_WAIT_MS = 8000
export const READY_POLL_MS = 16

export interface ConnectRequest {
  roomNo?: string
  forceNewConnection?: boolean
  /** The backoff attempt this connect belongs to (its connect error is not logged again). */
  reconnectAttempt?: number
}

function socketOrigin(host: string): string {
  try {
    return new URL(host).origin
  } catch {
    return host
  }
}

/** The suppression of our own tear-down ends once its disconnect has been heard (unless the page is hidden). */
export const releaseSuppressionSoon = (channel: RoomChannel) => queueMicrotask(() => (channel.suppressed = channel.pageHidden))

export function dropSocket(channel: RoomChannel): void {
  const old = channel.socket
  channel.socket = null
  channel.connected.value = false
  if (old) {
    old.off()
    old.disconnect()
  }
}

export function teardownSocket(channel: RoomChannel, reason: string): void {
  channel.suppressed = true
  cancelBackoff(channel)
  stopClickReports(channel)
  channel.pending?.reject(new Error(`teardown: ${reason}`))
  dropSocket(channel)
  releaseSuppressionSoon(channel)
}

/** Tears the socket down and tries again on the backoff. */
export function failAndReconnect(channel: RoomChannel): void {
  teardownSocket(channel, 'fail')
  queueMicrotask(() => void scheduleReconnect(channel, 'fail'))
}

function buildQuery(channel: RoomChannel, room: string): Record<string, string> {
  const query: Record<string, string> = {}
  const token = channel.deps.token()
  if (token !== '') query.token = token
  if (room !== '') query.rm = room
  else if (ownId(channel) > 0) query.rm = String(ownId(channel))
  else throw new Error('socket handshake requires userInfo.id')
  return query
}

export function connectSocket(channel: RoomChannel, opts: ConnectRequest): Promise<void> {
  const deps = channel.deps
  const room = (opts.roomNo ?? '').trim()
  if (channel.connected.value && channel.socket && !opts.forceNewConnection && channel.connectionRoom.value === room) return Promise.resolve()
  if (channel.socket || channel.pending) teardownSocket(channel, 'replaced')
  let query: Record<string, string>
  try {
    query = buildQuery(channel, room)
  } catch (error) {
    return Promise.reject(error)
  }
  channel.connectionRoom.value = room
  channel.failReason = 'connect_failed'
  const host = channel.wsUrl ?? deps.apiHost()
  const socketPath = channel.socketPath
  const created = deps.connect(socketOrigin(host), {
    path: socketPath,
    transports: ['websocket'],
    upgrade: false,
    forceNew: true,
    reconnection: false,
    timeout: CONNECT_TIMEOUT_MS,
    query,
  })
  channel.socket = created
  created.on('disconnect', (reason: string) => onDisconnect(channel, created, reason))
  channel.steps.registerPushHandlers(channel, created)
  return new Promise<void>((resolve, reject) => {
    let settled = false
    const settle = () => {
      if (settled) return false
      settled = true
      clearTimeout(timer)
      if (channel.pending === attempt) channel.pending = null
      return true
    }
    const attempt = {
      reject(error: Error) {
        if (settle()) reject(error)
      },
    }
    channel.pending = attempt
    const timer = setTimeout(() => {
      if (!settle()) return
      channel.failReason = 'connect_timeout'
      teardownSocket(channel, 'timeout')
      reject(new Error('connect timeout'))
    }, CONNECT_TIMEOUT_MS)
    created.on('connect', () => {
      if (!settle()) return
      channel.connected.value = true
      deps.logSocketConnected()
      queueMicrotask(resolve)
    })
    created.on('connect_error', (error: unknown) => {
      if (!settle()) return
      channel.failReason = 'connect_error'
      const message = error instanceof Error ? error.message : String(error)
      const transport = created.io?.engine?.transport?.name ?? 'unknown'
      const detail = [message, `url=${host}`, `path=${socketPath}`, `hasToken=${query.token !== undefined}`, `rm=${query.rm}`, `transport=${transport}`].join(' ')
      console.warn('[ROOM-SIO] connect_error', detail)
      deps.reportAlert('socket:connect_failed')
      if (opts.reconnectAttempt === undefined) deps.logSocketConnectError(detail)
      deps.reportNetworkTransportFailure('socket')
      channel.suppressed = true
      teardownSocket(channel, 'connect_error')
      reject(error instanceof Error ? error : new Error(message))
    })
  })
}

function onDisconnect(channel: RoomChannel, from: ClientSocket, reason: string): void {
  const deps = channel.deps
  deps.logSocketDisconnected(reason)
  if (!channel.suppressed) {
    channel.outageStart ??= deps.now()
    if (reason !== 'io client disconnect') deps.reportNetworkTransportFailure('socket')
  }
  channel.connected.value = false
  stopClickReports(channel)
  if (channel.socket === from) channel.socket = null
  void scheduleReconnect(channel, reason)
}

/** Connects; a failure tears down and, unless it was ours, tries again on the backoff. */
export async function ensureConnected(channel: RoomChannel, opts: ConnectRequest): Promise<boolean> {
  try {
    await connectSocket(channel, opts)
    return true
  } catch (error) {
    channel.outageStart ??= channel.deps.now()
    channel.connected.value = false
    teardownSocket(channel, 'connect failed')
    const message = error instanceof Error ? error.message : String(error)
    if (message !== 'connect aborted' && !message.startsWith('teardown:')) {
      channel.deps.reportNetworkTransportFailure('socket')
      queueMicrotask(() => void scheduleReconnect(channel, 'connect_failed'))
    }
    return false
  }
}

export async function waitUntilSocketConnected(channel: RoomChannel, timeoutMs = READY_WAIT_MS, generation?: number): Promise<boolean> {
  const end = channel.deps.now() + timeoutMs
  while (!channel.connected.value) {
    if (generation !== undefined && generation !== channel.connectionGeneration) return false
    if (channel.deps.now() >= end) break
    await sleep(READY_POLL_MS)
  }
  return channel.connected.value
}

export function waitUntilSocketEmitSafe(channel: RoomChannel, generation?: number): boolean {
  if (generation !== undefined && generation !== channel.connectionGeneration) return false
  const socket = channel.socket
  return channel.connected.value && socket !== null && (socket.io?.engine?.transport?.name ?? 'websocket') === 'websocket'
}

/** A fresh socket for a room ('' for the lobby), with the click reports started on it. */
export async function reconnectForRoom(channel: RoomChannel, room: string): Promise<boolean> {
  if (!(await ensureConnected(channel, { roomNo: room, forceNewConnection: true }))) return false
  if (!(await waitUntilSocketConnected(channel, READY_WAIT_MS))) return false
  if (!waitUntilSocketEmitSafe(channel)) return false
  channel.outageStart = null
  channel.reconnectAlertCounted = false
  startClickReports(channel)
  return true
}
