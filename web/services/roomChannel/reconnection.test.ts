import { describe, expect, it, vi } from 'vitest'
import { fakeRoomWorld, fakeTimersPerTest } from './roomWorld.fake'
import { cancelBackoff, RECONNECT_DELAYS_MS, scheduleReconnect } from './reconnection'

fakeTimersPerTest()

/** A channel whose restores the test sees (and fails on demand) instead of running them. */
function backoffWorld(restore: () => Promise<void> = async () => {}) {
  const world = fakeRoomWorld()
  const restores = vi.fn((_channel: unknown, _reason: string) => restore())
  const channel = world.channel({ connectAndRestore: restores })
  return { ...world, channel, restores }
}

describe('the backoff', () => {
  it('runs one timer however often a reconnection is asked for', async () => {
    const { channel, restores } = backoffWorld()
    const first = scheduleReconnect(channel, 'transport close')
    expect(scheduleReconnect(channel, 'connect_failed')).toBe(first)
    expect(scheduleReconnect(channel, 'fail')).toBe(first)
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAYS_MS[0] - 1)
    expect(restores).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    await first
    expect(restores.mock.calls.map(([, reason]) => reason)).toEqual(['reconnect-timer#1'])
    expect(channel.backoff).toBeNull()
  })

  type Arrange = (w: ReturnType<typeof backoffWorld>) => unknown
  it.each<[string, Arrange, string]>([
    ['logged out', (w) => (w.user.value = null), 'transport close'],
    ['after a disconnect of ours', (w) => (w.channel.suppressed = true), 'transport close'],
    ['while the network is offline', (w) => (w.net.status = 'offline'), 'transport close'],
    ['for the client closing the socket itself', () => {}, 'io client disconnect'],
  ])('starts no timer %s', async (_name, arrange, reason) => {
    const w = backoffWorld()
    arrange(w)
    await scheduleReconnect(w.channel, reason)
    expect(w.channel.backoff).toBeNull()
    await vi.advanceTimersByTimeAsync(300_000)
    expect(w.restores).not.toHaveBeenCalled()
  })

  it('a timer due after a logout starts nothing', async () => {
    const w = backoffWorld()
    const waiting = scheduleReconnect(w.channel, 'transport close')
    w.user.value = null
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAYS_MS[0])
    await waiting
    expect(w.restores).not.toHaveBeenCalled()
    expect(w.channel.attempts).toBe(0)
  })

  it('a restore that throws is logged once as an alert and tried again after the next delay', async () => {
    const w = backoffWorld(async () => {
      throw new Error('broken')
    })
    void scheduleReconnect(w.channel, 'transport close')
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAYS_MS[0])
    expect(w.diagnostics()).toEqual(['reconnect_failed'])
    expect(w.calls.diagnostic.mock.calls[0]![2]).toMatchObject({ attempt: 1, reason_code: 'unexpected_error', next_delay_ms: RECONNECT_DELAYS_MS[1] })
    await vi.advanceTimersByTimeAsync(RECONNECT_DELAYS_MS[1])
    expect(w.restores.mock.calls.map(([, reason]) => reason)).toEqual(['reconnect-timer#1', 'reconnect-timer#2'])
    expect(w.calls.alert.mock.calls.filter(([key]) => key === 'room:reconnect_failed')).toHaveLength(1)
  })

  it('a cancelled timer settles its waiters and never fires', async () => {
    const { channel, restores } = backoffWorld()
    const waiting = scheduleReconnect(channel, 'transport close')
    cancelBackoff(channel)
    await waiting
    await vi.advanceTimersByTimeAsync(300_000)
    expect(restores).not.toHaveBeenCalled()
  })
})
