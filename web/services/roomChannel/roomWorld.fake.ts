// The room channel's tests' world: a socket.io-client socket the test drives
// (it connects, answers and pushes on command), a user, a page, the network
// status and every service call as a recorded fake.

import { afterEach, beforeEach, vi } from 'vitest'
import { reactive } from 'vue'
import type { ClientOptions, ClientSocket } from 'socket.io-client'
import type { RoomSocketDeps } from '../roomSocketDeps'
import { createRoomChannel, type ChannelSteps, type RoomChannel } from './channel'
import { connectSocket } from './connection'
import { handleSnapshotAck } from './restore'
import { channelSteps } from './steps'

type Handler = (...args: any[]) => void

export class FakeSocket {
  readonly id = `s${++FakeSocket.count}`
  static count = 0
  connected = false
  closed = false
  io = { engine: { transport: { name: 'websocket' } } }
  handlers = new Map<string, Handler[]>()
  sent: Array<{ event: string; payload: unknown; ack?: Handler }> = []
  constructor(
    readonly url: string,
    readonly options: ClientOptions,
  ) {}
  on(event: string, handler: Handler) {
    this.handlers.set(event, [...(this.handlers.get(event) ?? []), handler])
    return this as unknown as ClientSocket
  }
  once(event: string, handler: Handler) {
    return this.on(event, handler)
  }
  off() {
    this.handlers.clear()
    return this as unknown as ClientSocket
  }
  emit(event: string, ...args: unknown[]) {
    const ack = typeof args.at(-1) === 'function' ? (args.pop() as Handler) : undefined
    this.sent.push({ event, payload: args[0], ack })
    return this as unknown as ClientSocket
  }
  disconnect() {
    this.closed = true
    this.connected = false
    return this as unknown as ClientSocket
  }
  close() {
    return this.disconnect()
  }
  fire(event: string, ...args: unknown[]) {
    for (const handler of this.handlers.get(event) ?? []) handler(...args)
  }
  accept() {
    this.connected = true
    this.fire('connect')
  }
  last(event: string) {
    return [...this.sent].reverse().find((entry) => entry.event === event)
  }
}

export function fakeRoomWorld(options: { room?: string } = {}) {
  const sockets: FakeSocket[] = []
  const user = reactive<{ value: { id: number; cuid: string; room_no: string } | null }>({
    value: { id: 7, cuid: 'c7', room_no: options.room ?? '' },
  })
  const page = new EventTarget()
  const net = { status: 'online' as string }
  const calls = {
    toast: vi.fn(),
    alert: vi.fn(),
    diagnostic: vi.fn(),
    logout: vi.fn(() => {
      user.value = null
      page.dispatchEvent(new Event('plim-auth-logout'))
    }),
    applyClicks: vi.fn(),
    persist: vi.fn(async () => {}),
    createRoom: vi.fn(async (): Promise<unknown> => ({ code: 0, data: { room_no: '88' } })),
    joinRoom: vi.fn(async (_room: string): Promise<unknown> => ({ code: 0, data: null })),
    userInfo: vi.fn(async (): Promise<unknown> => ({ code: 0, data: { room_no: '66' } })),
    track: vi.fn(),
    transportFailure: vi.fn(),
    grossTotal: vi.fn(async () => ({ total: 120, includedLocal: 20 })),
  }
  const unwrap = (body: unknown) => {
    const envelope = body as { code: number; data: unknown }
    if (envelope.code !== 0) throw Object.assign(new Error('api'), { code: envelope.code })
    return envelope.data
  }
  const deps: RoomSocketDeps = {
    connect: (url, opts) => {
      const socket = new FakeSocket(url, opts)
      sockets.push(socket)
      return socket as unknown as ClientSocket
    },
    apiHost: () => 'https://api.example.test/base',
    token: () => (user.value ? 'tok' : ''),
    user: () => user.value,
    patchRoomNo: (room) => user.value && (user.value.room_no = room),
    applyClickReportSuccess: calls.applyClicks,
    resolveClickReportGrossTotal: calls.grossTotal,
    persistCumulativeClickCount: calls.persist,
    networkStatus: () => net.status as 'online',
    reportNetworkTransportFailure: calls.transportFailure,
    createRoom: calls.createRoom,
    joinRoom: calls.joinRoom,
    userInfo: calls.userInfo,
    unwrapApiData: unwrap,
    parseApiErrorCode: (error) => (error as { code?: number }).code,
    showApiErrorToast: vi.fn(),
    codeError: (code) => `code ${code}`,
    parseSocketAckCode: (ack) => (typeof ack === 'object' && ack !== null && typeof (ack as { c?: unknown }).c === 'number' ? (ack as { c: number }).c : undefined),
    isApiSuccess: (code) => code === 0 || code === 200,
    handleSocketAckCode: () => {},
    logoutAccount: calls.logout,
    logDiagnostic: calls.diagnostic,
    logSocketConnected: () => {},
    logSocketDisconnected: () => {},
    logSocketConnectError: () => {},
    logSocketAckError: () => {},
    reportAlert: calls.alert,
    waitForAppearanceCatalog: async () => true,
    assetFileKey: () => '',
    characterOffsets: () => null,
    warnMappingMiss: () => {},
    showToast: calls.toast,
    t: (key) => key,
    tracking: { succ: calls.track, fail: calls.track },
    storage: () => localStorage,
    page: () => page,
    listenLoginSuccess: async () => () => {},
    listenLogout: async () => () => {},
    now: () => Date.now(),
  }
  const latest = () => sockets.at(-1)!
  /** A channel over this world; `steps` replaces the bound steps for a test of one step alone. */
  const channel = (steps: Partial<ChannelSteps> = {}): RoomChannel => createRoomChannel({ deps, steps: { ...channelSteps, ...steps } })
  /** Opens the channel's socket for a room ('' for the lobby) and lets it connect. */
  const openSocket = async (of: RoomChannel, roomNo = '') => {
    const opened = connectSocket(of, { roomNo })
    latest().accept()
    await opened
    return latest()
  }
  /** Opens a socket for the room and takes its snapshot: the channel is in the room as its owner. */
  const enterRoom = async (of: RoomChannel, room = '88') => {
    const socket = await openSocket(of, room)
    handleSnapshotAck(of, snapshotAck(room))
    return socket
  }
  /** The names of the diagnostic lines written so far. */
  const diagnostics = () => calls.diagnostic.mock.calls.map(([, event]) => event as string)
  return { deps, sockets, latest, user, page, net, calls, channel, openSocket, enterRoom, diagnostics }
}

/** A world and a channel in a room (as its owner), on a socket opened for it. */
export async function channelInRoom(room = '88') {
  const world = fakeRoomWorld()
  const channel = world.channel()
  const socket = await world.enterRoom(channel, room)
  return { world, channel, socket }
}

/** A room snapshot acknowledgement: the own user 7 and member 9. */
export const snapshotAck = (room: string, owner = true) => ({ c: 0, d: { r: room, m: [{ u: 7, o: owner ? 1 : 0, l: 1 }, { u: 9, l: 1, n: 'Nine' }] } })

/** Fake timers and an empty local storage for each test of the file. */
export function fakeTimersPerTest(): void {
  beforeEach(() => {
    vi.useFakeTimers()
    localStorage.clear()
  })
  afterEach(() => {
    vi.useRealTimers()
  })
}
