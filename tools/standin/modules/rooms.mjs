// The room service of the stand-in: the REST side (create, join) and the
// room channel on the same HTTP server (Socket.IO 4 speaking to version-2
// clients: allowEIO3, path "/socket.io", WebSocket only). The channel's
// upgrade needs a live login token in the query (`token`); `rm` names the
// room, or the user's own id for the lobby.
//
// REST: POST /api/frontend/rooms -> {room_no}; POST /api/frontend/rooms/join {room_no}.
// Refusals: 80003 already in another room, 80004 empty room number,
// 80007 no such room, 80008 room full. Both write the user's room_no.
//
// Channel: rm -> snapshot {r, m:[{u,o,l,n}]} (80007 when not a member);
// rd -> looks [{a,n,b,c,d}]; rl leaves (the owner's leave dismisses: rs);
// cr {num} raises total_click_count; re {e} -> ru {u,e}; rc without payload
// (taps, batched into rc {a:"id|id"}); rc {b,c} -> rc {a,n,b,c,d} to all.
// A member entering sends rj to the others, a dropped socket ro, a return
// the presence rc {o:1,a}. A second connection of a user gets the older fd 90002.
// A handler that fails on a message (a payload of the wrong shape) costs that
// message only: it is logged and, when a reply was asked, answered {c: 500}.
//
// Controls:
//   POST /__standin/room-push   {to: user id, or room: room number, event, payload}   any payload;
//                               or {..., payloads: [...], spreadMs}: each in turn, spread evenly
//                               over spreadMs, answered once the last is sent
//   POST /__standin/room-acks   {event, mode: "drop"|"delay"|"code", ms?, code?, times?}   DELETE clears
//   POST /__standin/room-outage {ms}   drops every socket and refuses upgrades for ms
//   GET  /__standin/rooms       rooms with their members, the users the channel has seen, and
//                               how each closed connection ended ({id, reason, at}: the client
//                               closing it says "client namespace disconnect", a lost one "transport close")

import { createRequire } from 'node:module'

const requireWeb = createRequire(new URL('../../../web/package.json', import.meta.url))

export const SOCKET_PATH = '/socket.io'
export const ROOM_CAPACITY = 100
export const TAP_BATCH_MS = 100
export const REPLACED_GRACE_MS = 300
const FIRST_ROOM_NO = 100001

const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value)

export default {
  name: 'rooms',
  install(ctx) {
    let rooms = new Map()
    let users = new Map()
    let sockets = new Map()
    let closed = []
    let ackRules = []
    let outageUntil = 0
    let nextRoomNo = FIRST_ROOM_NO
    let io = null

    // Counts the resets: a flood still being sent stops at the next one.
    let resets = 0
    const reset = () => {
      resets += 1
      for (const socket of sockets.values()) socket.disconnect(true)
      for (const room of rooms.values()) clearTimeout(room.tapTimer)
      rooms = new Map()
      users = new Map()
      sockets = new Map()
      closed = []
      ackRules = []
      outageUntil = 0
      nextRoomNo = FIRST_ROOM_NO
    }
    ctx.onReset(reset)

    const refuse = (code, message) => ctx.fail(code, message)

    /** The room the user is in, clearing a room_no whose room is gone. */
    const roomOf = (user) => {
      const room = rooms.get(String(user.room_no ?? ''))
      if (room && room.members.has(user.id)) return room
      if (user.room_no) user.room_no = ''
      return null
    }

    const lookOf = (user) => {
      const entry = users.get(user.id)
      return entry?.look ?? { b: Number(user.character?.asset_id) || 0, c: Number(user.accessory?.asset_id) || 0, d: 'idle' }
    }

    const seen = (user) => {
      if (!users.has(user.id)) users.set(user.id, { user, look: null })
      return users.get(user.id)
    }

    const memberItem = (id) => {
      const entry = users.get(id)
      const look = entry ? lookOf(entry.user) : { b: 0, c: 0, d: 'idle' }
      return { a: id, n: entry?.user.nickname ?? '', b: look.b, c: look.c, d: look.d }
    }

    const emitTo = (id, event, payload) => {
      const socket = sockets.get(id)
      if (socket) payload === undefined ? socket.emit(event) : socket.emit(event, payload)
    }

    const emitRoom = (room, event, payload, { except } = {}) => {
      for (const [id, member] of room.members) if (id !== except && member.state === 'online') emitTo(id, event, payload)
    }

    const enterRoom = (user, roomNo) => {
      let room = rooms.get(roomNo)
      if (!room) {
        room = { roomNo, owner: user.id, members: new Map(), taps: [], tapTimer: null }
        rooms.set(roomNo, room)
      }
      if (!room.members.has(user.id)) room.members.set(user.id, { state: 'new' })
      user.room_no = roomNo
      seen(user)
      return room
    }

    const leaveRoom = (room, id) => {
      const entry = users.get(id)
      if (room.owner === id) {
        emitRoom(room, 'rs', { r: room.roomNo }, { except: id })
        for (const memberId of room.members.keys()) {
          const member = users.get(memberId)
          if (member) member.user.room_no = ''
        }
        clearTimeout(room.tapTimer)
        rooms.delete(room.roomNo)
        return
      }
      room.members.delete(id)
      if (entry) entry.user.room_no = ''
      emitRoom(room, 'rl', { a: id })
    }

    // ---- REST ----

    ctx.route('POST', '/api/frontend/rooms', (request) => {
      const { session, refusal } = ctx.auth.sessionOf(request)
      if (refusal) return refusal
      const user = ctx.auth.userRecord(session)
      if (roomOf(user)) return refuse(80003, 'the user is already in another room')
      const room = enterRoom(user, String(nextRoomNo++))
      return ctx.ok({ room_no: room.roomNo })
    })

    ctx.route('POST', '/api/frontend/rooms/join', (request) => {
      const { session, refusal } = ctx.auth.sessionOf(request)
      if (refusal) return refusal
      const user = ctx.auth.userRecord(session)
      const roomNo = typeof request.body?.room_no === 'string' ? request.body.room_no.trim() : String(request.body?.room_no ?? '').trim()
      if (roomNo === '') return refuse(80004, 'room number cannot be empty')
      const room = rooms.get(roomNo)
      if (!room) return refuse(80007, 'room not found')
      const current = roomOf(user)
      if (current && current !== room) return refuse(80003, 'the user is already in another room')
      if (!room.members.has(user.id) && room.members.size >= ROOM_CAPACITY) return refuse(80008, 'room is full')
      enterRoom(user, roomNo)
      return ctx.ok({ room_no: roomNo })
    })

    // ---- the channel ----

    /** The acknowledgement rule for one event, counting down `times`. */
    const takeAckRule = (event) => {
      const index = ackRules.findIndex((rule) => rule.event === event)
      if (index === -1) return null
      const rule = ackRules[index]
      if (typeof rule.times === 'number') {
        rule.times -= 1
        if (rule.times <= 0) ackRules.splice(index, 1)
      }
      return rule
    }

    const answer = (event, ack, reply) => {
      if (typeof ack !== 'function') return
      const rule = takeAckRule(event)
      if (rule?.mode === 'drop') return
      if (rule?.mode === 'code') return ack({ c: rule.code, message: 'forced by the stand-in' })
      if (rule?.mode === 'delay') return setTimeout(() => ack(reply), rule.ms)
      ack(reply)
    }

    const snapshot = (room) => ({
      r: room.roomNo,
      m: [...room.members].map(([id, member]) => ({
        u: id,
        o: room.owner === id ? 1 : 0,
        l: member.state === 'online' ? 1 : 0,
        n: users.get(id)?.user.nickname ?? '',
      })),
    })

    const flushTaps = (room) => {
      room.tapTimer = null
      const taps = room.taps.splice(0)
      if (taps.length === 0) return
      // Each member hears the others' taps.
      for (const [id, member] of room.members) {
        if (member.state !== 'online') continue
        const others = taps.filter((tap) => tap !== id)
        if (others.length > 0) emitTo(id, 'rc', { a: others.join('|') })
      }
    }

    const onConnection = (socket) => {
      const { user, roomNo } = socket.data
      const previous = sockets.get(user.id)
      sockets.set(user.id, socket)
      // A client that moves to a new connection closes the old one itself; its
      // close may arrive after the new upgrade, so only a lingering one is forced out.
      if (previous && previous.id !== socket.id) {
        previous.data.replaced = true
        setTimeout(() => {
          if (!previous.connected) return
          previous.emit('fd', { c: 90002 })
          previous.disconnect(true)
        }, REPLACED_GRACE_MS)
      }
      seen(user)
      const room = roomNo === '' ? null : roomOf(user)
      const inRoom = room && room.roomNo === roomNo ? room : null
      if (inRoom) {
        const member = inRoom.members.get(user.id)
        const before = member.state
        member.state = 'online'
        if (before === 'new') emitRoom(inRoom, 'rj', memberItem(user.id), { except: user.id })
        else if (before === 'offline') emitRoom(inRoom, 'rc', { o: 1, a: user.id }, { except: user.id })
      }

      const currentRoom = () => {
        const r = roomOf(user)
        return r && r.members.get(user.id)?.state === 'online' ? r : null
      }

      // Socket.IO runs a listener outside any caller that could catch: an error
      // escaping one would end the whole stand-in.
      const on = (event, handler) =>
        socket.on(event, (...args) => {
          try {
            handler(...args)
          } catch (error) {
            console.error(`nolu-standin: room channel ${event} of user ${user.id} failed: ${error?.message ?? error}`)
            const ack = args.find((arg) => typeof arg === 'function')
            if (ack) ack({ c: 500, message: 'the stand-in failed on this message' })
          }
        })

      on('disconnect', (reason) => {
        closed.push({ id: user.id, reason: String(reason), at: Date.now() })
        if (sockets.get(user.id) === socket) sockets.delete(user.id)
        if (socket.data.replaced) return
        const r = roomOf(user)
        const member = r?.members.get(user.id)
        if (r && member && member.state === 'online' && r.roomNo === roomNo) {
          member.state = 'offline'
          emitRoom(r, 'ro', { a: user.id })
        }
      })

      on('rm', (...args) => {
        const ack = args.find((arg) => typeof arg === 'function')
        const wanted = String(isObject(args[0]) ? (args[0].r ?? '') : '').trim()
        const r = currentRoom()
        if (!r || r.roomNo !== wanted) return answer('rm', ack, { c: 80007, message: 'room not found' })
        answer('rm', ack, { c: 0, d: snapshot(r) })
      })
      on('rd', (...args) => {
        const ack = args.find((arg) => typeof arg === 'function')
        const r = currentRoom()
        if (!r) return answer('rd', ack, { c: 80007, message: 'room not found' })
        answer('rd', ack, { c: 0, d: [...r.members.keys()].map(memberItem) })
      })
      on('rl', (...args) => {
        const ack = args.find((arg) => typeof arg === 'function')
        const r = roomOf(user)
        if (r) leaveRoom(r, user.id)
        answer('rl', ack, { c: 0 })
      })
      on('cr', (...args) => {
        const ack = args.find((arg) => typeof arg === 'function')
        const num = Math.floor(Number(isObject(args[0]) ? args[0].num : NaN))
        if (!Number.isFinite(num) || num < 0) return answer('cr', ack, { c: 1, message: 'bad click total' })
        if (num > user.total_click_count) user.total_click_count = num
        answer('cr', ack, { c: 0 })
      })
      on('re', (payload) => {
        const r = currentRoom()
        if (r && isObject(payload) && payload.e !== undefined) emitRoom(r, 'ru', { u: user.id, e: payload.e }, { except: user.id })
      })
      on('rc', (payload) => {
        const r = currentRoom()
        if (!r) return
        if (isObject(payload) && (payload.b !== undefined || payload.c !== undefined || payload.d !== undefined)) {
          const entry = seen(user)
          const look = lookOf(user)
          entry.look = {
            b: payload.b !== undefined ? Number(payload.b) || 0 : look.b,
            c: payload.c !== undefined ? Number(payload.c) || 0 : payload.b !== undefined ? 0 : look.c,
            d: typeof payload.d === 'string' ? payload.d : look.d,
          }
          emitRoom(r, 'rc', memberItem(user.id))
          return
        }
        r.taps.push(user.id)
        if (r.tapTimer === null) r.tapTimer = setTimeout(() => flushTaps(r), TAP_BATCH_MS)
      })
    }

    /** Refuses an upgrade before Socket.IO sees it: no login (401) or an outage (503). */
    const gateUpgrade = (req, socket) => {
      if (!String(req.url ?? '').startsWith(`${SOCKET_PATH}/`)) return true
      const refuseWith = (status, text) => {
        socket.on('error', () => {})
        socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`)
        return false
      }
      if (Date.now() < outageUntil) return refuseWith(503, 'Service Unavailable')
      let query
      try {
        query = new URL(req.url, 'http://standin.invalid').searchParams
      } catch {
        return refuseWith(400, 'Bad Request')
      }
      const token = query.get('token') ?? ''
      const { session, refusal } = ctx.auth.sessionOf({ headers: { authorization: `Bearer ${token}` } })
      if (token === '' || refusal) return refuseWith(401, 'Unauthorized')
      const user = ctx.auth.userRecord(session)
      const rm = (query.get('rm') ?? '').trim()
      req.standinRoom = { user, roomNo: rm === String(user.id) ? '' : rm }
      return true
    }

    ctx.onStart(() => {
      const { Server } = requireWeb('socket.io')
      io = new Server(ctx.server, {
        path: SOCKET_PATH,
        allowEIO3: true,
        transports: ['websocket'],
        serveClient: false,
        cors: { origin: true },
        destroyUpgrade: false,
        maxHttpBufferSize: 2e6,
      })
      // Socket.IO took the server's upgrade listener; the gate goes in front of it.
      const engineUpgrade = ctx.server.listeners('upgrade').slice(0)
      ctx.server.removeAllListeners('upgrade')
      ctx.server.on('upgrade', (req, socket, head) => {
        if (!gateUpgrade(req, socket)) return
        for (const listener of engineUpgrade) listener.call(ctx.server, req, socket, head)
      })
      io.use((socket, next) => {
        const gate = socket.request.standinRoom
        if (!gate) return next(new Error('unauthorized'))
        socket.data.user = gate.user
        socket.data.roomNo = gate.roomNo
        next()
      })
      io.on('connection', onConnection)
    })
    ctx.onClose(() => new Promise((resolve) => (io ? io.close(() => resolve()) : resolve())))

    // ---- controls ----

    ctx.control('POST', 'room-push', async ({ body }) => {
      if (!isObject(body) || typeof body.event !== 'string' || body.event === '') throw new Error('room-push needs {to or room, event, payload}')
      if (body.payloads !== undefined && !Array.isArray(body.payloads)) throw new Error('room-push payloads must be a list')
      let delivered = 0
      const send = (id, payload) => {
        if (!sockets.has(id)) return
        emitTo(id, body.event, payload)
        delivered += 1
      }
      const pushOne = (payload) => {
        if (body.room !== undefined) {
          const room = rooms.get(String(body.room))
          if (room) for (const id of room.members.keys()) send(id, payload)
        } else send(Number(body.to), payload)
      }
      if (body.payloads === undefined) {
        pushOne(body.payload)
        return { json: { delivered } }
      }
      // A flood: every few milliseconds the payloads now due, as a busy service sends them.
      const payloads = body.payloads
      const spreadMs = Math.max(0, Number(body.spreadMs) || 0)
      const started = Date.now()
      const epoch = resets
      let next = 0
      while (next < payloads.length && epoch === resets) {
        const due = spreadMs === 0 ? payloads.length : Math.min(payloads.length, Math.floor(((Date.now() - started) / spreadMs) * payloads.length) + 1)
        while (next < due) pushOne(payloads[next++])
        if (next < payloads.length) await new Promise((resolve) => setTimeout(resolve, 4))
      }
      return { json: { delivered } }
    })

    ctx.control('POST', 'room-acks', ({ body }) => {
      if (!isObject(body) || typeof body.event !== 'string' || !['drop', 'delay', 'code'].includes(body.mode)) {
        throw new Error('room-acks needs {event, mode: drop|delay|code}')
      }
      ackRules.push({ event: body.event, mode: body.mode, ms: Number(body.ms) || 0, code: body.code, times: body.times })
      return { json: { rules: ackRules.length } }
    })
    ctx.control('DELETE', 'room-acks', () => {
      ackRules = []
      return { json: { rules: 0 } }
    })

    ctx.control('POST', 'room-outage', ({ body }) => {
      const ms = Math.max(0, Number(body?.ms) || 0)
      outageUntil = Date.now() + ms
      for (const socket of [...sockets.values()]) socket.disconnect(true)
      return { json: { until: outageUntil } }
    })

    ctx.control('GET', 'rooms', () => ({
      json: {
        rooms: [...rooms.values()].map((room) => ({
          room_no: room.roomNo,
          owner: room.owner,
          members: [...room.members].map(([id, member]) => ({ ...memberItem(id), state: member.state })),
        })),
        users: [...users.values()].map(({ user }) => ({
          id: user.id,
          cuid: user.cuid,
          room_no: user.room_no,
          total_click_count: user.total_click_count,
          connected: sockets.has(user.id),
        })),
        closed,
      },
    }))
  },
}
