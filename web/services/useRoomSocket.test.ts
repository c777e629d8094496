import { describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { flushRoomClickReport } from './roomChannel/clickReports'
import { fakeRoomWorld, fakeTimersPerTest, snapshotAck as snapshot, type FakeSocket } from './roomChannel/roomWorld.fake'
import { ROOM_LAST_SESSION_KEY } from './roomLastSession'
import { useRoomSocket } from './useRoomSocket'

function harness(options: { room?: string } = {}) {
  const world = fakeRoomWorld(options)
  const members = ref([])
  const room = useRoomSocket({ roomMembers: members, deps: world.deps })
  return { ...world, room, members }
}

/** Logs in, lets the first connection come up and answers the restore snapshot when there is a room. */
async function connectLobby(h: ReturnType<typeof harness>) {
  h.page.dispatchEvent(new Event('plim-auth-login-success'))
  await vi.advanceTimersByTimeAsync(300)
  h.latest().accept()
  await vi.advanceTimersByTimeAsync(20)
}

async function enterRoom(h: ReturnType<typeof harness>, room = '88') {
  const entering = h.room.createRoom()
  await vi.advanceTimersByTimeAsync(0)
  h.latest().accept()
  await vi.advanceTimersByTimeAsync(20)
  h.latest().last('rm')!.ack!(snapshot(room))
  await entering
}

fakeTimersPerTest()

describe('connections', () => {
  it('opens the lobby with rm = own id, websocket only, a new manager, no library reconnection, at the origin', async () => {
    const h = harness()
    await connectLobby(h)
    expect(h.sockets).toHaveLength(1)
    expect(h.latest().url).toBe('https://api.example.test')
    expect(h.latest().options).toMatchObject({
      path: '/socket.io',
      transports: ['websocket'],
      upgrade: false,
      forceNew: true,
      reconnection: false,
      timeout: 10_000,
      query: { token: 'tok', rm: '7' },
    })
    expect(h.room.canCreateRoom.value).toBe(true)
    expect(h.latest().last('cr')!.payload).toEqual({ num: 120 })
  })

  it('enters a room on a fresh connection with rm = room and leaves to a fresh lobby connection', async () => {
    const h = harness()
    await connectLobby(h)
    await enterRoom(h)
    expect(h.sockets).toHaveLength(2)
    expect(h.sockets[0]!.closed).toBe(true)
    expect(h.sockets[1]!.options.query).toMatchObject({ rm: '88' })
    expect(h.room.roomMode.value).toBe('owner')
    expect(h.room.participants.value).toEqual(['7', '9'])
    expect(h.user.value!.room_no).toBe('88')
    expect(JSON.parse(localStorage.getItem(ROOM_LAST_SESSION_KEY)!)).toEqual({ userId: 7, roomId: '88' })
    expect(h.latest().last('rd')!.payload).toEqual({ r: '88' })

    const leaving = h.room.leaveRoom()
    h.latest().last('rl')!.ack!({ c: 0 })
    await vi.advanceTimersByTimeAsync(0)
    h.latest().accept()
    expect(await leaving).toBe(true)
    expect(h.sockets).toHaveLength(3)
    expect(h.sockets[2]!.options.query).toMatchObject({ rm: '7' })
    expect(h.room.roomMode.value).toBe('idle')
    expect(h.user.value!.room_no).toBe('')
    expect(localStorage.getItem(ROOM_LAST_SESSION_KEY)).toBeNull()
  })

  it('restores the room of the last-room record of the same user after login, not of another user', async () => {
    localStorage.setItem(ROOM_LAST_SESSION_KEY, JSON.stringify({ userId: 7, roomId: ' 55 ' }))
    const h = harness()
    await connectLobby(h)
    expect(h.latest().options.query).toMatchObject({ rm: '55' })
    expect(h.latest().last('rm')!.payload).toEqual({ r: '55' })

    localStorage.setItem(ROOM_LAST_SESSION_KEY, JSON.stringify({ userId: 8, roomId: '55' }))
    const other = harness()
    await connectLobby(other)
    expect(other.latest().options.query).toMatchObject({ rm: '7' })
  })

  it('ignores the late acknowledgement of an old socket', async () => {
    const h = harness()
    await connectLobby(h)
    const old = h.latest()
    const oldReport = old.last('cr')!
    await enterRoom(h)
    oldReport.ack!({ c: 0 })
    await vi.advanceTimersByTimeAsync(0)
    expect(h.calls.applyClicks).not.toHaveBeenCalledWith(120, 20)
    expect(h.calls.applyClicks).toHaveBeenCalledTimes(0)
  })

  it('returns to the lobby with a toast when restoring a room that is gone (80007)', async () => {
    const h = harness({ room: '55' })
    await connectLobby(h)
    h.latest().last('rm')!.ack!({ c: 80007 })
    await vi.advanceTimersByTimeAsync(0)
    expect(h.calls.toast).toHaveBeenCalledWith('rooms_dismissed')
    expect(h.user.value!.room_no).toBe('')
    expect(h.room.roomMode.value).toBe('idle')
  })
})

describe('backoff', () => {
  it('waits 5, 10, 20, 40, 60 and then 120 s between attempts', async () => {
    const h = harness()
    await connectLobby(h)
    h.latest().connected = false
    h.latest().fire('disconnect', 'transport close')
    const delays: number[] = []
    for (let attempt = 0; attempt < 7; attempt += 1) {
      const before = h.sockets.length
      const start = Date.now()
      while (h.sockets.length === before) await vi.advanceTimersByTimeAsync(1000)
      delays.push(Date.now() - start)
      h.latest().fire('connect_error', new Error('refused'))
      await vi.advanceTimersByTimeAsync(0)
    }
    expect(delays).toEqual([5000, 10_000, 20_000, 40_000, 60_000, 120_000, 120_000])
    expect(h.calls.alert.mock.calls.filter(([key]) => key === 'room:reconnect_failed')).toHaveLength(1)
  })

  it.each(['degraded', 'offline', 'reconnecting'])('starts no timer while the network is %s', async (status) => {
    const h = harness()
    await connectLobby(h)
    h.net.status = status
    h.latest().fire('disconnect', 'transport close')
    await vi.advanceTimersByTimeAsync(300_000)
    expect(h.sockets).toHaveLength(1)
    h.net.status = 'online'
    void h.room.resumeAfterNetworkOnline()
    await vi.advanceTimersByTimeAsync(5000)
    expect(h.sockets).toHaveLength(2)
  })
})

describe('room operations', () => {
  it('restores the existing room when the service answers 80003', async () => {
    const h = harness()
    await connectLobby(h)
    h.calls.createRoom.mockResolvedValueOnce({ code: 80003, data: null })
    const creating = h.room.createRoom()
    await vi.advanceTimersByTimeAsync(0)
    expect(h.room.busy.value).toBe(true)
    h.latest().accept()
    await vi.advanceTimersByTimeAsync(20)
    expect(h.latest().options.query).toMatchObject({ rm: '66' })
    h.latest().last('rm')!.ack!(snapshot('66', false))
    await creating
    expect(h.room.roomMode.value).toBe('member')
    expect(h.room.currentRoomId.value).toBe('66')
    expect(h.room.busy.value).toBe(false)
  })

  it('clears busy 5 s after a create whose snapshot never comes', async () => {
    const h = harness()
    await connectLobby(h)
    const creating = h.room.createRoom()
    await vi.advanceTimersByTimeAsync(0)
    h.latest().accept()
    await vi.advanceTimersByTimeAsync(4900)
    expect(h.room.busy.value).toBe(true)
    await vi.advanceTimersByTimeAsync(200)
    await creating
    expect(h.room.busy.value).toBe(false)
  })

  it('toasts a blank room number and sends nothing', async () => {
    const h = harness()
    await connectLobby(h)
    h.room.roomIdInput.value = '  '
    await h.room.joinRoom()
    expect(h.calls.toast).toHaveBeenCalledWith('rooms_input_required')
    expect(h.calls.track).toHaveBeenCalledWith('join', 'room_id_required')
    expect(h.calls.joinRoom).not.toHaveBeenCalled()
  })

  it.each([
    ['the acknowledgement', (s: FakeSocket) => s.last('rl')!.ack!({ c: 0 }), true, 0],
    ['a dismissal', (s: FakeSocket) => s.fire('rs', { r: '88' }), true, 0],
    ['a refusal', (s: FakeSocket) => s.last('rl')!.ack!({ c: 500 }), false, 0],
    ['8 s of silence', () => {}, false, 8000],
  ])('settles a leave by %s', async (_name, settle, left, wait) => {
    const h = harness()
    await connectLobby(h)
    await enterRoom(h)
    const leaving = h.room.leaveRoom()
    expect(await h.room.leaveRoom()).toBe(false)
    settle(h.latest())
    await vi.advanceTimersByTimeAsync(wait)
    if (left) h.latest().accept()
    expect(await leaving).toBe(left)
    expect(h.room.roomMode.value).toBe(left ? 'idle' : 'owner')
    expect(h.calls.toast).not.toHaveBeenCalledWith('rooms_dismissed')
  })
})

describe('click reports', () => {
  it('hands the included local count over and reports again 30 s later', async () => {
    const h = harness()
    const settled = vi.fn()
    h.page.addEventListener('plim-click-report-success', settled)
    await connectLobby(h)
    h.latest().last('cr')!.ack!({ c: 0 })
    await vi.advanceTimersByTimeAsync(0)
    expect(h.calls.persist).toHaveBeenCalledWith(120, 'c7')
    expect(h.calls.applyClicks).toHaveBeenCalledWith(120, 20)
    expect(settled).toHaveBeenCalledTimes(1)
    const sent = h.latest().sent.length
    await vi.advanceTimersByTimeAsync(30_000)
    expect(h.latest().sent.length).toBe(sent + 1)
  })

  it('reschedules after a failure code and after 30 s without an answer, changing no count', async () => {
    const h = harness()
    await connectLobby(h)
    h.latest().last('cr')!.ack!({ c: 500 })
    await vi.advanceTimersByTimeAsync(30_000)
    const reports = () => h.latest().sent.filter((entry) => entry.event === 'cr').length
    expect(reports()).toBe(2)
    await vi.advanceTimersByTimeAsync(30_000)
    expect(reports()).toBe(2)
    await vi.advanceTimersByTimeAsync(30_000)
    expect(reports()).toBe(3)
    expect(h.calls.applyClicks).not.toHaveBeenCalled()
  })

  it('flushes once through the module slot', async () => {
    const h = harness()
    await connectLobby(h)
    const flushing = flushRoomClickReport()
    await vi.advanceTimersByTimeAsync(0)
    h.latest().last('cr')!.ack!({ c: 0 })
    await flushing
    expect(h.calls.applyClicks).toHaveBeenCalledTimes(1)
    h.room.dispose()
  })
})

describe('pushes', () => {
  it('logs out for good on fd 90002', async () => {
    const h = harness()
    await connectLobby(h)
    h.latest().fire('fd', { c: 90002 })
    expect(h.calls.toast).toHaveBeenCalledWith('code 90002')
    expect(h.calls.logout).toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(600_000)
    expect(h.sockets).toHaveLength(1)
  })

  it('shows rooms_disconnect for another fd code', async () => {
    const h = harness()
    await connectLobby(h)
    h.latest().fire('fd', {})
    expect(h.calls.toast).toHaveBeenCalledWith('rooms_disconnect')
  })

  it('keeps the list whole after malformed pushes and still takes a valid rj', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const h = harness()
    await connectLobby(h)
    await enterRoom(h)
    const before = JSON.stringify(h.members.value)
    for (const [event, payload] of [['rj', 'x'], ['rl', {}], ['ro', null], ['rc', 5], ['ru', { u: 1 }], ['zz', 1]] as const) h.latest().fire(event, payload)
    expect(JSON.stringify(h.members.value)).toBe(before)
    expect(h.calls.alert.mock.calls.filter(([key]) => key === 'socket:protocol_decode_failed')).toHaveLength(5)
    h.latest().fire('rj', { a: 12, n: 'Twelve' })
    expect(h.room.participants.value).toContain('12')
    warn.mockRestore()
  })
})
