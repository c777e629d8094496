#!/usr/bin/env node
// Simulated room members against the stand-in: N accounts log in, join one
// room over REST and the room channel (a version-2 Socket.IO client, as the
// pet page), then tap, emote, change looks, drop and come back, and leave.
//   node tools/room_members.mjs --origin http://127.0.0.1:PORT --room ROOM_NO
//        [--members 50] [--seconds 600] [--taps-per-second 0] [--emotes-per-second 0] [--churn 1]
// --churn 1 makes members drop, return, leave and rejoin at random; 0 keeps
// them in place (for a steady tap and emote load). Prints one JSON summary line.

import { createRequire } from 'node:module'
import { parseArgs } from 'node:util'

const requireWeb = createRequire(new URL('../web/package.json', import.meta.url))
const io = requireWeb('socket.io-client')

const { values } = parseArgs({
  options: {
    origin: { type: 'string' },
    room: { type: 'string' },
    members: { type: 'string', default: '50' },
    seconds: { type: 'string', default: '600' },
    'taps-per-second': { type: 'string', default: '0' },
    'emotes-per-second': { type: 'string', default: '0' },
    churn: { type: 'string', default: '1' },
  },
})

const origin = values.origin
const room = values.room
if (!origin || !room) {
  console.error('room_members: --origin and --room are required')
  process.exit(2)
}
const memberCount = Math.max(1, Number(values.members))
const seconds = Math.max(1, Number(values.seconds))
const tapsPerSecond = Math.max(0, Number(values['taps-per-second']))
const emotesPerSecond = Math.max(0, Number(values['emotes-per-second']))
const churn = values.churn !== '0'

const SKINS = [1501001, 1502001, 1503001]
const ACCESSORIES = [0, 2001, 2002]
const EMOTES = [3001, 3002, 3003, 3004]
const pick = (list) => list[Math.floor(Math.random() * list.length)]
const stats = { joins: 0, drops: 0, leaves: 0, taps: 0, emotes: 0, looks: 0, errors: 0 }

async function call(path, { method = 'GET', body, token } = {}) {
  const response = await fetch(`${origin}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  return response.json()
}

/** Adds the simulated accounts beside the stand-in's own and logs each in. */
async function makeAccounts(count) {
  const existing = await call('/__standin/auth-accounts')
  const cuids = Array.from({ length: count }, (_, k) => `sim-${process.pid}-${k}`)
  const added = cuids.map((cuid, k) => ({ cuid, userName: `Sim ${k}`, players: [] }))
  await call('/__standin/auth-accounts', { method: 'POST', body: { accounts: [...existing, ...added] } })
  const accounts = await call('/__standin/auth-accounts')
  const logins = []
  for (const cuid of cuids) {
    const account = accounts.find((entry) => entry.cuid === cuid)
    const login = await call('/api/auth/login', { method: 'POST', body: { cuid, accessToken: account.accessToken, playerId: 0, serverId: '0' } })
    const token = login.data.token
    const me = await call('/api/frontend/user/me', { token })
    logins.push({ token, id: me.data.id })
  }
  return logins
}

// A refused or silent service must not hold the run: every wait has a limit.
const WAIT_MS = 10_000
function withinLimit(start, what) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${what}: no answer in ${WAIT_MS} ms`)), WAIT_MS)
    start(
      (value) => { clearTimeout(timer); resolve(value) },
      (error) => { clearTimeout(timer); reject(error) },
    )
  })
}

class Member {
  constructor(account) {
    this.account = account
    this.socket = null
    this.busy = false
  }

  async join() {
    const joined = await call('/api/frontend/rooms/join', { method: 'POST', body: { room_no: room }, token: this.account.token })
    if (joined.code !== 0 && joined.code !== 80003) throw new Error(`join refused: ${joined.code}`)
    await this.connect()
    stats.joins += 1
  }

  async connect() {
    const socket = io(origin, { path: '/socket.io', transports: ['websocket'], upgrade: false, forceNew: true, reconnection: false, query: { token: this.account.token, rm: room } })
    this.socket = socket
    try {
      await withinLimit((resolve, reject) => {
        socket.once('connect', () => socket.emit('rm', { r: room }, () => resolve()))
        // A v2 client reports a refused upgrade as "error", a failed one as "connect_error".
        socket.once('connect_error', reject)
        socket.once('error', reject)
      }, 'connect')
    } catch (error) {
      socket.close()
      if (this.socket === socket) this.socket = null
      throw error
    }
  }

  drop() {
    this.socket?.close()
    this.socket = null
    stats.drops += 1
  }

  async leave() {
    if (!this.socket) await this.connect()
    const socket = this.socket
    await withinLimit((resolve) => socket.emit('rl', { r: room }, resolve), 'leave')
    this.drop()
    stats.leaves += 1
  }

  tap() {
    if (!this.socket) return
    this.socket.emit('rc')
    stats.taps += 1
  }

  emote() {
    if (!this.socket) return
    this.socket.emit('re', { e: pick(EMOTES) })
    stats.emotes += 1
  }

  changeLook() {
    if (!this.socket) return
    const c = pick(ACCESSORIES)
    this.socket.emit('rc', c > 0 ? { b: pick(SKINS), c } : { b: pick(SKINS) })
    stats.looks += 1
  }
}

async function churnOnce(member) {
  // One operation a member at a time: a drop in the middle of a join would leave a socket nobody closes.
  if (member.busy) return
  member.busy = true
  const roll = Math.random()
  try {
    if (roll < 0.5) member.tap()
    else if (roll < 0.65) member.emote()
    else if (roll < 0.8) member.changeLook()
    else if (roll < 0.9) {
      member.drop()
      await member.connect()
    } else {
      await member.leave()
      await member.join()
    }
  } catch {
    stats.errors += 1
  } finally {
    member.busy = false
  }
}

/** Spreads `perSecond` calls of `work` evenly over each second. */
function steady(perSecond, work) {
  if (perSecond <= 0) return null
  const every = 1000 / perSecond
  let owed = 0
  let last = Date.now()
  return setInterval(() => {
    const now = Date.now()
    owed += (now - last) / every
    last = now
    for (; owed >= 1; owed -= 1) work()
  }, Math.max(4, Math.min(100, every)))
}

const accounts = await makeAccounts(memberCount)
const members = accounts.map((account) => new Member(account))
await Promise.all(members.map((member) => member.join().catch(() => (stats.errors += 1))))

const timers = []
if (churn) timers.push(setInterval(() => void churnOnce(pick(members)), Math.max(20, 1000 / memberCount)))
timers.push(steady(tapsPerSecond, () => pick(members).tap()))
timers.push(steady(emotesPerSecond, () => pick(members).emote()))

await new Promise((resolve) => setTimeout(resolve, seconds * 1000))
for (const timer of timers) if (timer) clearInterval(timer)
await Promise.all(members.map((member) => member.leave().catch(() => (stats.errors += 1))))
console.log(JSON.stringify({ members: memberCount, seconds, ...stats }))
process.exit(0)
