import { afterEach, describe, expect, it } from 'vitest'
import io, { type ClientSocket } from 'socket.io-client'
import { standinControl } from './standin'
import { useOwnStandin } from './ownStandin'

// The stand-in's room service as the room channel (a version-2 client) meets it.
const standin = useOwnStandin()
const open: ClientSocket[] = []

// After-each hooks run last first: the sockets close before the stand-in's reset.
afterEach(() => {
  for (const socket of open.splice(0)) socket.close()
})

async function call(path: string, body?: unknown, token?: string) {
  const response = await fetch(`${standin.origin}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  return { status: response.status, json: await response.json() }
}

interface Login {
  token: string
  id: number
}

async function logIn(cuid: string): Promise<Login> {
  const accounts = (await standinControl(standin.origin, 'auth-accounts')) as Array<{
    cuid: string
    accessToken: string
    players: Array<{ playerId: number; serverId: string }>
  }>
  const account = accounts.find((a) => a.cuid === cuid)!
  const player = account.players[0] ?? { playerId: 0, serverId: '0' }
  const login = await call('/api/auth/login', { cuid, accessToken: account.accessToken, ...player })
  const token = login.json.data.token as string
  const me = await call('/api/frontend/user/me', undefined, token)
  return { token, id: me.json.data.id }
}

type Received = Array<[string, unknown]>

function connect(query: Record<string, string>): Promise<{ socket: ClientSocket; got: Received }> {
  const socket = io(standin.origin, { path: '/socket.io', transports: ['websocket'], upgrade: false, forceNew: true, reconnection: false, query })
  open.push(socket)
  const got: Received = []
  for (const event of ['rj', 'rl', 'ro', 'rs', 'rc', 'ru', 'fd', 'rd']) socket.on(event, (payload: unknown) => got.push([event, payload]))
  return new Promise((resolve, reject) => {
    socket.once('connect', () => resolve({ socket, got }))
    socket.once('connect_error', (error: Error) => reject(error))
  })
}

const ack = (socket: ClientSocket, event: string, payload?: unknown) =>
  new Promise<Record<string, unknown>>((resolve) => socket.emit(event, payload, resolve))

async function until(check: () => boolean, ms = 3000): Promise<void> {
  const end = Date.now() + ms
  while (!check()) {
    if (Date.now() > end) throw new Error('timed out')
    await new Promise((resolve) => setTimeout(resolve, 20))
  }
}

async function twoInARoom() {
  const ann = await logIn('cuid-ann')
  const bob = await logIn('cuid-bob')
  const created = await call('/api/frontend/rooms', {}, ann.token)
  const room = created.json.data.room_no as string
  expect((await call('/api/frontend/rooms/join', { room_no: room }, bob.token)).json.code).toBe(0)
  const a = await connect({ token: ann.token, rm: room })
  const b = await connect({ token: bob.token, rm: room })
  return { ann, bob, room, a, b }
}

describe('room service', () => {
  it('refuses an upgrade without a live token', async () => {
    await expect(connect({ rm: '1' })).rejects.toBeTruthy()
    await expect(connect({ token: 'forged', rm: '1' })).rejects.toBeTruthy()
    const { token } = await logIn('cuid-bob')
    await standinControl(standin.origin, 'auth-session', { token, revoked: true })
    await expect(connect({ token, rm: '1' })).rejects.toBeTruthy()
  })

  it('answers the REST refusals and writes room_no', async () => {
    const ann = await logIn('cuid-ann')
    const bob = await logIn('cuid-bob')
    const room = (await call('/api/frontend/rooms', {}, ann.token)).json.data.room_no
    expect((await call('/api/frontend/rooms', {}, ann.token)).json.code).toBe(80003)
    expect((await call('/api/frontend/rooms/join', { room_no: ' ' }, bob.token)).json.code).toBe(80004)
    expect((await call('/api/frontend/rooms/join', { room_no: '999' }, bob.token)).json.code).toBe(80007)
    expect((await call('/api/frontend/rooms/join', { room_no: room }, bob.token)).json.code).toBe(0)
    expect((await call('/api/frontend/user/me', undefined, bob.token)).json.data.room_no).toBe(room)
  })

  it('snapshots, relays joins, taps, emotes, looks, drops and leaves', async () => {
    const { ann, bob, room, a, b } = await twoInARoom()
    await until(() => a.got.some(([event]) => event === 'rj'))
    expect(a.got.find(([event]) => event === 'rj')![1]).toMatchObject({ a: bob.id, n: 'Bob' })
    const snapshot = await ack(b.socket, 'rm', { r: room })
    expect(snapshot).toMatchObject({ c: 0, d: { r: room, m: [{ u: ann.id, o: 1, l: 1 }, { u: bob.id, o: 0, l: 1 }] } })
    expect((await ack(b.socket, 'rm', { r: '424242' })).c).toBe(80007)

    b.socket.emit('rc')
    b.socket.emit('rc')
    await until(() => a.got.some(([event]) => event === 'rc'))
    expect(a.got.filter(([event]) => event === 'rc')).toEqual([['rc', { a: `${bob.id}|${bob.id}` }]])
    b.socket.emit('re', { e: 3002 })
    b.socket.emit('rc', { b: 1502001, c: 2001 })
    await until(() => a.got.filter(([event]) => event === 'rc').length === 2 && a.got.some(([event]) => event === 'ru'))
    expect(a.got.find(([event]) => event === 'ru')![1]).toEqual({ u: bob.id, e: 3002 })
    expect(a.got.at(-1)).toEqual(['rc', { a: bob.id, n: 'Bob', b: 1502001, c: 2001, d: 'idle' }])
    expect((await ack(a.socket, 'rd', { r: room })).d).toContainEqual({ a: bob.id, n: 'Bob', b: 1502001, c: 2001, d: 'idle' })

    b.socket.close()
    await until(() => a.got.some(([event]) => event === 'ro'))
    const back = await connect({ token: bob.token, rm: room })
    await until(() => a.got.some(([event, payload]) => event === 'rc' && (payload as { o?: number }).o === 1))
    expect((await ack(back.socket, 'rl', { r: room })).c).toBe(0)
    await until(() => a.got.some(([event]) => event === 'rl'))
    expect((await call('/api/frontend/user/me', undefined, bob.token)).json.data.room_no).toBe('')
  })

  it("dismisses the room on the owner's leave and keeps the highest click total", async () => {
    const { ann, room, a, b } = await twoInARoom()
    expect((await ack(a.socket, 'cr', { num: 50 })).c).toBe(0)
    expect((await ack(a.socket, 'cr', { num: 20 })).c).toBe(0)
    expect((await ack(a.socket, 'cr', { num: 'x' })).c).not.toBe(0)
    expect((await call('/api/frontend/user/me', undefined, ann.token)).json.data.total_click_count).toBe(50)
    expect((await ack(a.socket, 'rl', { r: room })).c).toBe(0)
    await until(() => b.got.some(([event]) => event === 'rs'))
    expect(b.got.find(([event]) => event === 'rs')![1]).toEqual({ r: room })
    expect((await standinControl(standin.origin, 'rooms')).rooms).toEqual([])
  })

  it('forces the older of two connections of a user out with 90002', async () => {
    const bob = await logIn('cuid-bob')
    const first = await connect({ token: bob.token, rm: String(bob.id) })
    await connect({ token: bob.token, rm: String(bob.id) })
    await until(() => first.got.some(([event]) => event === 'fd'))
    expect(first.got.find(([event]) => event === 'fd')![1]).toEqual({ c: 90002 })
  })

  it('loses only the message a handler fails on, on every channel event, and serves on', async () => {
    const { ann, bob, room, a, b } = await twoInARoom()
    const ended = new Promise<string>((resolve) => standin.child.once('exit', (code) => resolve(`the stand-in ended (${code})`)))
    const reply = async (event: string, payload: unknown) => Promise.race([ack(b.socket, event, payload).then((r) => r.c), ended])
    // {toString: 1} is an object that turns into neither a number nor a text.
    const bad = { toString: 1 }
    const cases: Array<[string, unknown, unknown]> = [
      ['rm', { r: bad }, 500],
      ['rm', [bad], 80007],
      ['rd', bad, 0],
      ['cr', { num: bad }, 500],
      ['cr', { num: [bad] }, 500],
      ['rc', { b: bad }, 500],
      ['rc', { b: 1, c: bad, d: bad }, 500],
    ]
    const replies: unknown[][] = []
    for (const [event, payload] of cases) replies.push([event, payload, await reply(event, payload)])
    expect(replies).toEqual(cases)
    // An emote is relayed as it comes; a leave does not read its payload.
    b.socket.emit('re', { e: bad })
    await until(() => a.got.some(([event]) => event === 'ru'))
    expect(a.got.find(([event]) => event === 'ru')![1]).toEqual({ u: bob.id, e: bad })
    expect(await reply('rl', { r: bad })).toBe(0)
    expect(b.socket.connected).toBe(true)

    // The stand-in serves on: the other member's channel and the REST side.
    expect(await ack(a.socket, 'rm', { r: room })).toMatchObject({ c: 0, d: { r: room, m: [{ u: ann.id }] } })
    expect((await ack(a.socket, 'cr', { num: 7 })).c).toBe(0)
    expect((await call('/api/frontend/user/me', undefined, ann.token)).json.data.total_click_count).toBe(7)
    expect((await call('/api/frontend/user/me', undefined, bob.token)).json.data.room_no).toBe('')

    // "disconnect" is Socket.IO's own name: a client that sends it is dropped, and only that client.
    ;(b.socket as unknown as { packet(packet: { type: number; data: unknown[] }): void }).packet({ type: 2, data: ['disconnect', bad] })
    await until(() => !b.socket.connected)
    expect((await ack(a.socket, 'rd', { r: room })).c).toBe(0)
    expect(standin.child.exitCode).toBeNull()
  })

  it('follows the controls: pushes, acknowledgement rules and an outage', async () => {
    const { bob, room, b } = await twoInARoom()
    await standinControl(standin.origin, 'room-push', { to: bob.id, event: 'rj', payload: '<not an object>' })
    await until(() => b.got.some(([event, payload]) => event === 'rj' && payload === '<not an object>'))
    await standinControl(standin.origin, 'room-acks', { event: 'rm', mode: 'code', code: 80007, times: 1 })
    expect((await ack(b.socket, 'rm', { r: room })).c).toBe(80007)
    expect((await ack(b.socket, 'rm', { r: room })).c).toBe(0)
    await standinControl(standin.origin, 'room-acks', { event: 'cr', mode: 'drop', times: 1 })
    const dropped = await Promise.race([ack(b.socket, 'cr', { num: 1 }), new Promise((resolve) => setTimeout(() => resolve('none'), 300))])
    expect(dropped).toBe('none')
    await standinControl(standin.origin, 'room-outage', { ms: 1000 })
    await until(() => !b.socket.connected)
    await expect(connect({ token: bob.token, rm: room })).rejects.toBeTruthy()
    await new Promise((resolve) => setTimeout(resolve, 1000))
    await connect({ token: bob.token, rm: room })
  })
})
