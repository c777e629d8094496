import { describe, expect, it, vi } from 'vitest'
import { flushRoomClickReport, takeClickReportSlot } from './clickReports'
import { fakeRoomWorld, fakeTimersPerTest } from './roomWorld.fake'
import { AUTH_LOGIN_SUCCESS_EVENT, AUTH_LOGOUT_EVENT, bindLifecycle, LOGIN_WAIT_MS, onLoginSuccess, onLogout } from './lifecycle'
import { scheduleReconnect } from './reconnection'
import { FIRST_CONNECTION_DELAY_MS } from './restore'

fakeTimersPerTest()

/** A channel whose user record is not there yet; `logIn` brings it. */
function loginPending() {
  const world = fakeRoomWorld()
  const user = world.user.value
  world.user.value = null
  return { world, channel: world.channel(), logIn: () => (world.user.value = user) }
}

describe('the channel through the page life', () => {
  it('a login waits for the user record, one wait at a time', async () => {
    const { world, channel, logIn } = loginPending()
    onLoginSuccess(channel)
    onLoginSuccess(channel)
    await vi.advanceTimersByTimeAsync(1000)
    expect(world.sockets).toHaveLength(0)
    logIn()
    // The one restore waits out the first connection's delay.
    await vi.advanceTimersByTimeAsync(100)
    expect(world.sockets).toHaveLength(0)
    await vi.advanceTimersByTimeAsync(FIRST_CONNECTION_DELAY_MS)
    expect(world.sockets).toHaveLength(1)
  })

  it('a login whose user record never comes gives up after 10 s', async () => {
    const { world, channel, logIn } = loginPending()
    onLoginSuccess(channel)
    await vi.advanceTimersByTimeAsync(LOGIN_WAIT_MS + 100)
    logIn()
    await vi.advanceTimersByTimeAsync(1000)
    expect(world.sockets).toHaveLength(0)
    expect(channel.loginWait).toBeNull()
  })

  it('after a page hide the channel stays quiet, even through a later tear-down', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    bindLifecycle(channel, () => {})
    const socket = await world.openSocket(channel)
    world.page.dispatchEvent(new Event('pagehide'))
    socket.fire('disconnect', 'transport close')
    expect(socket.closed).toBe(true)
    world.page.dispatchEvent(new Event(AUTH_LOGOUT_EVENT))
    await vi.advanceTimersByTimeAsync(0)
    await scheduleReconnect(channel, 'transport close')
    expect(channel.backoff).toBeNull()
    await vi.advanceTimersByTimeAsync(600_000)
    expect(world.sockets).toHaveLength(1)
  })

  it('a logout drops the socket and supersedes a restore in flight', async () => {
    const world = fakeRoomWorld({ room: '55' })
    const channel = world.channel()
    bindLifecycle(channel, () => {})
    world.page.dispatchEvent(new Event(AUTH_LOGIN_SUCCESS_EVENT))
    await vi.advanceTimersByTimeAsync(FIRST_CONNECTION_DELAY_MS)
    world.latest().accept()
    onLogout(channel)
    await vi.advanceTimersByTimeAsync(600_000)
    expect(world.sockets).toHaveLength(1)
    expect(world.latest().closed).toBe(true)
    expect(world.latest().last('cr')).toBeUndefined()
    expect(world.user.value!.room_no).toBe('55')
  })

  it('dispose stops listening, releases its bus listeners and gives the flush slot up', async () => {
    const world = fakeRoomWorld()
    const released = vi.fn()
    let answerLate!: (release: () => void) => void
    world.deps.listenLoginSuccess = async () => released
    world.deps.listenLogout = () => new Promise((resolve) => (answerLate = resolve))
    const channel = world.channel()
    const dispose = bindLifecycle(channel, takeClickReportSlot(channel))
    const socket = await world.openSocket(channel)
    channel.roomMode.value = 'member'
    dispose()
    expect(socket.closed).toBe(true)
    expect(released).toHaveBeenCalledTimes(1)
    answerLate(released)
    await vi.advanceTimersByTimeAsync(0)
    expect(released).toHaveBeenCalledTimes(2)
    world.page.dispatchEvent(new Event(AUTH_LOGIN_SUCCESS_EVENT))
    world.page.dispatchEvent(new Event(AUTH_LOGOUT_EVENT))
    await vi.advanceTimersByTimeAsync(LOGIN_WAIT_MS)
    expect(world.sockets).toHaveLength(1)
    expect(channel.roomMode.value).toBe('member')
    await flushRoomClickReport()
    expect(socket.last('cr')).toBeUndefined()
  })
})
