import { describe, expect, it, vi } from 'vitest'
import { CONNECT_TIMEOUT_MS, connectSocket, ensureConnected, reconnectForRoom } from './connection'
import { emitWithAck } from './emits'
import { fakeRoomWorld, fakeTimersPerTest } from './roomWorld.fake'

fakeTimersPerTest()

describe('connecting', () => {
  it('gives a connect up after 10 s, and the socket connecting late changes nothing', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    const opened = connectSocket(channel, {}).then(
      () => 'connected',
      (error: Error) => error.message,
    )
    await vi.advanceTimersByTimeAsync(CONNECT_TIMEOUT_MS)
    expect(await opened).toBe('connect timeout')
    expect(channel.failReason).toBe('connect_timeout')
    expect(world.latest().closed).toBe(true)
    world.latest().accept()
    await vi.advanceTimersByTimeAsync(0)
    expect(channel.connected.value).toBe(false)
    expect(channel.socket).toBeNull()
  })

  it('refuses a lobby socket without an own id and opens none', async () => {
    const world = fakeRoomWorld()
    world.user.value = { id: 0, cuid: '', room_no: '' }
    const channel = world.channel()
    await expect(connectSocket(channel, {})).rejects.toThrow('socket handshake requires userInfo.id')
    expect(world.sockets).toHaveLength(0)
  })

  it('keeps a connected socket for the same room and replaces it for another', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    const lobby = await world.openSocket(channel)
    await connectSocket(channel, { roomNo: '' })
    expect(world.sockets).toEqual([lobby])
    const room = await world.openSocket(channel, '88')
    expect(lobby.closed).toBe(true)
    expect(room.options.query).toMatchObject({ rm: '88', token: 'tok' })
    expect(channel.connectionRoom.value).toBe('88')
  })

  it('drops the answers of a replaced socket', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    const old = await world.openSocket(channel)
    const answered = vi.fn()
    void emitWithAck(channel, 'rd', { r: '88' }).then(answered)
    await world.openSocket(channel, '88')
    old.last('rd')!.ack!({ c: 0 })
    await vi.advanceTimersByTimeAsync(0)
    expect(answered).not.toHaveBeenCalled()
  })

  it('after a connect error tears down and starts the backoff timer', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    const ok = ensureConnected(channel, {})
    world.latest().fire('connect_error', new Error('refused'))
    expect(await ok).toBe(false)
    expect(channel.failReason).toBe('connect_error')
    expect(channel.outageStart).not.toBeNull()
    await vi.advanceTimersByTimeAsync(0)
    expect(channel.backoff).not.toBeNull()
    expect(world.calls.alert).toHaveBeenCalledWith('socket:connect_failed')
  })

  it('starts the click reports once a socket for a room is up', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    const reconnected = reconnectForRoom(channel, '88')
    world.latest().accept()
    expect(await reconnected).toBe(true)
    await vi.advanceTimersByTimeAsync(0)
    expect(world.latest().last('cr')!.payload).toEqual({ num: 120 })
  })
})
