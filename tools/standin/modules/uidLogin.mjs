// The game-UID login of the domestic edition: a six-digit code is "sent" for
// a player id of 9 or 10 digits and logs that player in. A code can be asked
// for once a minute (10031 otherwise), is good for 5 minutes (10034 after)
// and is compared as a number, as the page sends it (10035 when wrong).
// Such a player logs in as the account "uid-<id>" on the server "cn-1".
//
// Controls:
//   GET /__standin/uid-codes   {<playerId>: code} of the last code sent to each player

export const UID_RESEND_MS = 60_000
export const UID_CODE_LIFE_MS = 5 * 60_000

const isUidPlayer = (value) => /^[0-9]{9,10}$/.test(String(value ?? ''))

export default {
  name: 'uidLogin',
  install(ctx) {
    let codes = new Map()
    ctx.onReset(() => {
      codes = new Map()
    })

    ctx.route('POST', '/api/auth/uid-send-code', (request) => {
      const playerId = request.body?.playerId
      if (!isUidPlayer(playerId)) return ctx.fail(10030, 'unknown player')
      const key = String(playerId)
      const now = ctx.clock.now()
      const last = codes.get(key)
      if (last && now - last.sentAt < UID_RESEND_MS) return ctx.fail(10031, 'codes requested too often')
      const code = String(100000 + Math.floor(Math.random() * 900000))
      codes.set(key, { code, sentAt: now })
      return ctx.ok(null)
    })

    ctx.route('POST', '/api/auth/uid-login', (request) => {
      const playerId = request.body?.playerId
      if (!isUidPlayer(playerId)) return ctx.fail(10030, 'unknown player')
      const sent = codes.get(String(playerId))
      if (!sent || Number(request.body?.code) !== Number(sent.code)) return ctx.fail(10035, 'wrong verification code')
      if (ctx.clock.now() - sent.sentAt > UID_CODE_LIFE_MS) return ctx.fail(10034, 'verification code expired')
      codes.delete(String(playerId))
      return ctx.ok(ctx.auth.openSession({ cuid: `uid-${playerId}`, playerId: Number(playerId), serverId: 'cn-1' }))
    })

    ctx.control('GET', 'uid-codes', () => ({ json: Object.fromEntries([...codes].map(([id, entry]) => [id, entry.code])) }))
  },
}
