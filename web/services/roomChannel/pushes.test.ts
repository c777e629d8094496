import { describe, expect, it, vi } from 'vitest'
import { ROOM_NICKNAME_MAX_LENGTH } from '../roomMessages'
import { channelInRoom, fakeRoomWorld, fakeTimersPerTest } from './roomWorld.fake'

fakeTimersPerTest()

const pushCapped = (world: ReturnType<typeof fakeRoomWorld>) => world.diagnostics().filter((event) => event === 'push_capped').length

describe('pushes', () => {
  it('a push cut at the room limits is taken cut, warned each time and logged once a minute', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const { world, channel, socket } = await channelInRoom()
    const long = 'n'.repeat(ROOM_NICKNAME_MAX_LENGTH + 10)
    socket.fire('rj', { a: 12, n: long })
    socket.fire('rj', { a: 13, n: long })
    expect(channel.participants.value).toEqual(['7', '9', '12', '13'])
    expect(channel.roomMembers.value.find((member) => member.id === 12)!.nickname).toHaveLength(ROOM_NICKNAME_MAX_LENGTH)
    expect(pushCapped(world)).toBe(1)
    expect(warn.mock.calls.filter(([message]) => String(message).includes('rj cut at the room capacity'))).toHaveLength(2)
    await vi.advanceTimersByTimeAsync(60_000)
    socket.fire('rj', { a: 14, n: long })
    expect(pushCapped(world)).toBe(2)
    warn.mockRestore()
  })

  it('ignores member pushes outside a room', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    const socket = await world.openSocket(channel)
    socket.fire('rj', { a: 12, n: 'Twelve' })
    socket.fire('rl', { a: 9 })
    expect(channel.roomMembers.value).toEqual([])
    expect(world.calls.alert).not.toHaveBeenCalled()
  })

  it('a forced disconnect from a socket the channel no longer uses does nothing', async () => {
    const { world, socket } = await channelInRoom()
    socket.connected = false
    socket.fire('disconnect', 'transport close')
    socket.fire('fd', { c: 90002 })
    expect(world.calls.logout).not.toHaveBeenCalled()
    expect(world.calls.toast).not.toHaveBeenCalled()
  })

  it('a forced disconnect logs out and leaves no reconnection behind', async () => {
    const { world, channel, socket } = await channelInRoom()
    socket.fire('fd', { c: 90002 })
    expect(world.calls.toast).toHaveBeenCalledWith('code 90002')
    expect(world.calls.logout).toHaveBeenCalled()
    expect(channel.socket).toBeNull()
    expect(channel.backoff).toBeNull()
    await vi.advanceTimersByTimeAsync(600_000)
    expect(world.sockets).toHaveLength(1)
  })

  it('a dismissal of the room the user is in leaves it with a toast; of another room it does nothing', async () => {
    const { world, channel, socket } = await channelInRoom()
    socket.fire('rs', { r: '77' })
    expect(channel.roomMode.value).toBe('owner')
    socket.fire('rs', { r: '88' })
    expect(world.calls.toast).toHaveBeenCalledWith('rooms_dismissed')
    expect(channel.roomMode.value).toBe('idle')
  })
})
