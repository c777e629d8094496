// Accounts and logins of the stand-in: the external login page of the browser
// login, the player query, the service login with a chosen character, the
// user record, the token renewal and the logout, and the maintenance answer
// (HTTP 601) of these operations.
//
// An external account proves itself with its access token only, as the real
// service wants it: the player query and the login are refused with 10024
// ("login failed") without the account's own access token, whatever bearer
// token (Authorization) comes with them.
//
// Controls:
//   GET  /__standin/auth-accounts           the external accounts, access tokens included
//   POST /__standin/auth-accounts {accounts} replaces them ({cuid, puid?, userName?, accessToken?, players?})
//   GET  /__standin/auth-sessions           the issued bearer tokens
//   POST /__standin/auth-session {token, expiresAt?, revoked?}   changes one session
//   POST /__standin/auth-token-lifetime {ms} the life of new sessions and renewals
//   POST /__standin/maintenance {body} | {off: true}   answer 601 to these operations

import { randomBytes } from 'node:crypto'
import { envelope, newRequestId } from '../http.mjs'

const DAY_MS = 86_400_000
export const CALLBACK_SCHEME = 'nolu-buddy'
export const SERVER_AMERICA = '591d6af3a3090d8ea00d8f86cf6d7501'
export const SERVER_EUROPE = '6eb2a235b30d05efd77bedb5cf60999e'
const CHANNEL_ID = 12

function secret() {
  return randomBytes(16).toString('hex')
}

function defaultAccounts() {
  return [
    {
      cuid: 'cuid-ann',
      puid: 'puid-ann',
      userName: 'Ann',
      players: [
        { playerId: 1001, playerName: 'Knight', serverId: SERVER_AMERICA },
        { playerId: 1002, playerName: 'Mage', serverId: SERVER_EUROPE },
        { playerId: 1003, playerName: 'Rogue', serverId: SERVER_AMERICA },
      ],
    },
    { cuid: 'cuid-bob', puid: 'cuid-bob', userName: 'Bob', players: [] },
  ]
}

function readAccount(raw) {
  if (!raw || typeof raw.cuid !== 'string' || raw.cuid === '') throw new Error('an account needs a cuid')
  const players = Array.isArray(raw.players) ? raw.players : []
  return {
    cuid: raw.cuid,
    puid: typeof raw.puid === 'string' && raw.puid !== '' ? raw.puid : raw.cuid,
    userName: typeof raw.userName === 'string' ? raw.userName : '',
    accessToken: typeof raw.accessToken === 'string' && raw.accessToken !== '' ? raw.accessToken : secret(),
    players: players.map((p) => ({ playerId: Number(p.playerId), playerName: String(p.playerName ?? ''), serverId: String(p.serverId ?? '') })),
  }
}

function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c])
}

/** The link the external login page answers with. */
export function callbackLink(state, account) {
  const query = new URLSearchParams({
    state,
    access_token: account.accessToken,
    cuid: account.cuid,
    puid: account.puid,
    userName: account.userName,
  })
  return `${CALLBACK_SCHEME}://auth/callback?${query}`
}

function loginPage(query, accounts) {
  const links = accounts
    .map((account) => {
      const href = `?${new URLSearchParams({ ...query, account: account.cuid })}`
      return `<li><a href="${escapeHtml(href)}">Sign in as ${escapeHtml(account.userName || account.cuid)}</a></li>`
    })
    .join('\n')
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Sign in (stand-in)</title>
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<style>body{font-family:sans-serif;margin:3em}</style></head>
<body><h1>Sign in</h1><p>Pick an account of the stand-in service.</p><ul>
${links}
</ul></body></html>`
}

export default {
  name: 'auth',
  install(ctx) {
    let accounts = new Map()
    let sessions = new Map()
    let users = new Map()
    let lifetimeMs = 7 * DAY_MS
    let maintenance = null

    const reset = () => {
      accounts = new Map(defaultAccounts().map((raw) => [raw.cuid, readAccount(raw)]))
      sessions = new Map()
      users = new Map()
      lifetimeMs = 7 * DAY_MS
      maintenance = null
    }
    reset()
    ctx.onReset(reset)

    /** A reply whose request id also travels as the x-request-id header. */
    const reply = (data, { code = 0, message = 'success', status = 200 } = {}) => {
      const requestId = newRequestId()
      return { status, json: envelope(data, { code, message, requestId }), headers: { 'X-Request-Id': requestId } }
    }
    const refuse = (code, message) => reply(null, { code, message })

    const bearer = (request) => {
      const header = request.headers.authorization
      if (typeof header !== 'string') return null
      const match = /^Bearer (\S+)$/.exec(header)
      return match ? match[1] : ''
    }

    /** The live session of the request, or the refusal to answer with. */
    const sessionOf = (request) => {
      const token = bearer(request)
      if (token === null) return { refusal: { status: 401, json: { message: 'unauthorized' } } }
      const session = sessions.get(token)
      if (!session || session.revoked) return { refusal: refuse(10002, 'login invalid') }
      if (session.expiresAt <= ctx.clock.now()) return { refusal: refuse(10003, 'login expired') }
      return { session, token }
    }

    /** The account whose access token the request carries. */
    const provenAccount = (cuid, accessToken) => {
      const account = accounts.get(String(cuid ?? ''))
      if (!account) return null
      return typeof accessToken === 'string' && accessToken !== '' && accessToken === account.accessToken ? account : null
    }

    const underMaintenance = (handler) => (request) => {
      if (maintenance !== null) return { status: 601, json: maintenance }
      return handler(request)
    }

    const userRecord = (session) => {
      const key = `${session.cuid}/${session.playerId}`
      let user = users.get(key)
      if (!user) {
        const account = accounts.get(session.cuid)
        user = {
          id: users.size + 1,
          cuid: session.cuid,
          puid: account?.puid ?? session.cuid,
          nickname: account?.userName ?? '',
          server_id: session.serverId,
          player_id: String(session.playerId),
          total_click_count: 0,
          total_click_consume: 0,
          room_no: '',
          role_id: '1501',
          character: null,
          accessory: null,
          emote: [],
          left_treasure_chest: 0,
          right_treasure_chest: 0,
          bag: [],
        }
        users.set(key, user)
      }
      return user
    }

    // What the other modules (chests, bag) need of the logins.
    ctx.auth = {
      sessionOf,
      userRecord,
      /** The user records of one account (one per character that logged in). */
      usersOf: (cuid) => [...users.values()].filter((user) => user.cuid === cuid),
      /** A new live session for a character, as a login reply's data. */
      openSession: ({ cuid, playerId, serverId }) => {
        const token = secret()
        const expiresAt = ctx.clock.now() + lifetimeMs
        sessions.set(token, { cuid, playerId, serverId, expiresAt, revoked: false })
        return { token, expire_time: Math.floor(expiresAt / 1000) }
      },
    }

    ctx.route('GET', '/login/', ({ query }) => {
      if (query.scheme !== CALLBACK_SCHEME) return { status: 400, text: 'unknown callback scheme', contentType: 'text/plain' }
      if (typeof query.state !== 'string' || query.state === '') return { status: 400, text: 'missing state', contentType: 'text/plain' }
      if (query.account !== undefined) {
        const account = accounts.get(query.account)
        if (!account) return { status: 404, text: 'no such account', contentType: 'text/plain' }
        return { status: 302, headers: { Location: callbackLink(query.state, account) } }
      }
      const { account: _ignored, ...rest } = query
      return { text: loginPage(rest, [...accounts.values()]), contentType: 'text/html; charset=utf-8' }
    })

    ctx.route(
      'POST',
      '/api/auth/player/query',
      underMaintenance((request) => {
        const body = request.body ?? {}
        const account = provenAccount(body.cuid, body.accessToken)
        if (!account) return refuse(10024, 'the access token does not belong to the account')
        return reply({ cuid: account.cuid, channelId: CHANNEL_ID, items: account.players })
      }),
    )

    ctx.route(
      'POST',
      '/api/auth/login',
      underMaintenance((request) => {
        const body = request.body ?? {}
        const account = provenAccount(body.cuid, body.accessToken)
        if (!account) return refuse(10024, 'the access token does not belong to the account')
        const playerId = Number(body.playerId)
        const serverId = String(body.serverId ?? '')
        const known =
          account.players.length === 0
            ? playerId === 0 && serverId === '0'
            : account.players.some((p) => p.playerId === playerId && p.serverId === serverId)
        if (!known) return refuse(10024, 'no such character on that server')
        const token = secret()
        const expiresAt = ctx.clock.now() + lifetimeMs
        sessions.set(token, { cuid: account.cuid, playerId, serverId, expiresAt, revoked: false })
        return reply({ token, expire_time: Math.floor(expiresAt / 1000) })
      }),
    )

    ctx.route(
      'GET',
      '/api/frontend/user/me',
      underMaintenance((request) => {
        const { session, refusal } = sessionOf(request)
        if (refusal) return refusal
        const { bag: _bag, ...user } = userRecord(session)
        return reply(user)
      }),
    )

    ctx.route(
      'GET',
      '/api/frontend/user/renew-token',
      underMaintenance((request) => {
        const { session, refusal } = sessionOf(request)
        if (refusal) return refusal
        session.expiresAt = Math.max(session.expiresAt, ctx.clock.now()) + lifetimeMs
        return reply(true)
      }),
    )

    ctx.route(
      'POST',
      '/api/frontend/user/logout',
      underMaintenance((request) => {
        const { session, refusal } = sessionOf(request)
        if (refusal) return refusal
        session.revoked = true
        const clicks = Number(request.body?.click_num)
        if (Number.isFinite(clicks)) userRecord(session).total_click_count = clicks
        return reply(null)
      }),
    )

    ctx.control('GET', 'auth-accounts', () => ({ json: [...accounts.values()] }))
    ctx.control('POST', 'auth-accounts', ({ body }) => {
      if (!Array.isArray(body?.accounts)) throw new Error('accounts must be a list')
      accounts = new Map(body.accounts.map((raw) => readAccount(raw)).map((a) => [a.cuid, a]))
      return { json: [...accounts.values()] }
    })
    ctx.control('GET', 'auth-sessions', () => ({
      json: [...sessions].map(([token, session]) => ({ token, ...session })),
    }))
    ctx.control('POST', 'auth-session', ({ body }) => {
      const session = sessions.get(body?.token)
      if (!session) throw new Error('no such session')
      if (body.expiresAt !== undefined) {
        if (typeof body.expiresAt !== 'number' || !Number.isFinite(body.expiresAt)) throw new Error('expiresAt must be a number')
        session.expiresAt = body.expiresAt
      }
      if (body.revoked !== undefined) session.revoked = body.revoked === true
      return { json: { token: body.token, ...session } }
    })
    ctx.control('POST', 'auth-token-lifetime', ({ body }) => {
      if (typeof body?.ms !== 'number' || !(body.ms > 0)) throw new Error('ms must be a positive number')
      lifetimeMs = body.ms
      return { json: { ok: true } }
    })
    ctx.control('POST', 'maintenance', ({ body }) => {
      if (body?.off === true) maintenance = null
      else maintenance = body?.body ?? {}
      return { json: { ok: true, maintenance } }
    })
  },
}
