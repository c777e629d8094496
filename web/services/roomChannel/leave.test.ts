import { describe, expect, it, vi } from 'vitest'
import { ROOM_LAST_SESSION_KEY } from '../roomLastSession'
import { channelInRoom, fakeRoomWorld, fakeTimersPerTest } from './roomWorld.fake'
import { leaveRoom, leaveRoomLocally, resetRoomState } from './leave'

fakeTimersPerTest()

describe('leaving', () => {
  it('a leave whose lobby reconnection fails has still left, and says so', async () => {
    const { world, channel, socket } = await channelInRoom()
    const leaving = leaveRoom(channel)
    socket.last('rl')!.ack!({ c: 0 })
    await vi.advanceTimersByTimeAsync(0)
    world.latest().fire('connect_error', new Error('refused'))
    expect(await leaving).toBe(true)
    expect(channel.roomMode.value).toBe('idle')
    expect(world.calls.diagnostic).toHaveBeenCalledWith('ROOM', 'action_failed', { action: 'leave', stage: 'lobby_reconnect', reason_code: 'connect_failed' }, 'warn')
    expect(world.calls.track).toHaveBeenCalledWith('leave', '88')
    expect(channel.busy.value).toBe(false)
  })

  it('asks nothing of a disconnected socket: the user hears so and stays', async () => {
    const { world, channel } = await channelInRoom()
    channel.connected.value = false
    expect(await leaveRoom(channel)).toBe(false)
    expect(world.calls.toast).toHaveBeenCalledWith('code 1[websocket]')
    expect(channel.roomMode.value).toBe('owner')
  })

  it.each([
    ['a socket opened for the room gives way to a lobby socket', '88', 2],
    ['a lobby socket stays', '', 1],
  ])('locally: the room fields and records go; %s', async (_name, connectionRoom, sockets) => {
    const { world, channel } = await channelInRoom()
    channel.connectionRoom.value = connectionRoom
    leaveRoomLocally(channel)
    expect(channel.roomMode.value).toBe('idle')
    expect(channel.currentRoomId.value).toBe('')
    expect(channel.roomIdInput.value).toBe('')
    expect(channel.participants.value).toEqual([])
    expect(localStorage.getItem(ROOM_LAST_SESSION_KEY)).toBeNull()
    expect(world.user.value!.room_no).toBe('')
    expect(world.sockets).toHaveLength(sockets)
    if (sockets === 2) expect(world.latest().options.query).toMatchObject({ rm: '7' })
  })

  it('a reset that retains the room keeps its records for the next login', async () => {
    const { world, channel } = await channelInRoom()
    resetRoomState(channel, { retainPersistedRoom: true })
    expect(channel.roomMode.value).toBe('idle')
    expect(JSON.parse(localStorage.getItem(ROOM_LAST_SESSION_KEY)!)).toEqual({ userId: 7, roomId: '88' })
    expect(world.user.value!.room_no).toBe('88')
  })
})
