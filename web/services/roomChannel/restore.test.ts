import { describe, expect, it, vi } from 'vitest'
import { ROOM_LAST_SESSION_KEY } from '../roomLastSession'
import { fakeRoomWorld, fakeTimersPerTest, snapshotAck } from './roomWorld.fake'
import { connectAndRestore, FIRST_CONNECTION_DELAY_MS, handleSnapshotAck, SNAPSHOT_ACK_TIMEOUT_MS } from './restore'

fakeTimersPerTest()

describe('the snapshot answer', () => {
  it('takes the room whole: members, mode, the records of the room and its desktop data', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    const socket = await world.openSocket(channel, '88')
    channel.snapshotPurpose = 'enter'
    handleSnapshotAck(channel, snapshotAck('88', false))
    expect(channel.roomMode.value).toBe('member')
    expect(channel.currentRoomId.value).toBe('88')
    expect(channel.roomIdInput.value).toBe('88')
    expect(channel.participants.value).toEqual(['7', '9'])
    expect(world.user.value!.room_no).toBe('88')
    expect(JSON.parse(localStorage.getItem(ROOM_LAST_SESSION_KEY)!)).toEqual({ userId: 7, roomId: '88' })
    expect(socket.last('rd')!.payload).toEqual({ r: '88' })
    expect(channel.snapshotPurpose).toBeNull()
  })

  it.each([
    ['a gone room while restoring a known one', 'restore', { c: 80007 }, { toast: true, idle: true, retried: false }],
    ['a gone room while entering', 'enter', { c: 80007 }, { toast: false, idle: true, retried: false }],
    ['a refusal', 'restore', { c: 500 }, { toast: false, idle: false, retried: true }],
    ['no code', 'restore', {}, { toast: false, idle: false, retried: true }],
    ['a snapshot without members', 'restore', { c: 0, d: null }, { toast: false, idle: false, retried: true }],
  ] as const)('on %s', async (_name, purpose, ack, expected) => {
    const world = fakeRoomWorld({ room: '55' })
    const channel = world.channel()
    const socket = await world.openSocket(channel, '55')
    channel.currentRoomId.value = '55'
    channel.roomMode.value = 'member'
    channel.snapshotPurpose = purpose
    handleSnapshotAck(channel, ack)
    await vi.advanceTimersByTimeAsync(0)
    expect(world.calls.toast.mock.calls.some(([text]) => text === 'rooms_dismissed')).toBe(expected.toast)
    expect(channel.roomMode.value).toBe(expected.idle ? 'idle' : 'member')
    expect(socket.closed).toBe(true)
    expect(channel.backoff !== null).toBe(expected.retried)
    if (expected.idle) expect(world.user.value!.room_no).toBe('')
  })
})

describe('connect and restore', () => {
  it('opens no socket when superseded during the first delay', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    const restoring = connectAndRestore(channel, 'login')
    channel.connectionGeneration += 1
    await vi.advanceTimersByTimeAsync(FIRST_CONNECTION_DELAY_MS)
    await restoring
    expect(world.sockets).toHaveLength(0)
  })

  it('drops the answer of a restore that was superseded while it waited', async () => {
    const world = fakeRoomWorld({ room: '55' })
    const channel = world.channel()
    const restoring = connectAndRestore(channel, 'login')
    await vi.advanceTimersByTimeAsync(FIRST_CONNECTION_DELAY_MS)
    world.latest().accept()
    await vi.advanceTimersByTimeAsync(0)
    const asked = world.latest().last('rm')!
    channel.connectionGeneration += 1
    asked.ack!(snapshotAck('55'))
    await restoring
    expect(channel.roomMode.value).toBe('idle')
    expect(world.latest().last('cr')).toBeUndefined()
  })

  it('gives the snapshot 5 s, then logs it, tears down and reconnects on the backoff', async () => {
    const world = fakeRoomWorld({ room: '55' })
    const channel = world.channel()
    const restoring = connectAndRestore(channel, 'login')
    await vi.advanceTimersByTimeAsync(FIRST_CONNECTION_DELAY_MS)
    const socket = world.latest()
    socket.accept()
    await vi.advanceTimersByTimeAsync(SNAPSHOT_ACK_TIMEOUT_MS)
    await restoring
    expect(world.diagnostics()).toContain('restore_ack_timeout')
    expect(socket.closed).toBe(true)
    expect(channel.backoff).not.toBeNull()
    expect(socket.last('cr')).toBeUndefined()
  })

  it('a backoff attempt that gets through logs the reconnection and starts over at the first delay', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    channel.firstRun = false
    channel.attempts = 3
    channel.outageStart = Date.now()
    channel.reconnectAlertCounted = true
    const restoring = connectAndRestore(channel, 'reconnect-timer#3')
    await vi.advanceTimersByTimeAsync(1000)
    world.latest().accept()
    await restoring
    const reconnected = world.calls.diagnostic.mock.calls.find(([, event]) => event === 'reconnected')!
    expect(reconnected[2]).toEqual({ attempts: 3, outage_ms: 1000 })
    expect(channel.attempts).toBe(0)
    expect(channel.outageStart).toBeNull()
    expect(channel.reconnectAlertCounted).toBe(false)
    await vi.advanceTimersByTimeAsync(0)
    expect(world.latest().last('cr')!.payload).toEqual({ num: 120 })
  })
})
