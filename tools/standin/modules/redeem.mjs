// Redemption codes of the stand-in. A valid code can be redeemed once per
// account; the code is compared exactly as sent. Needs a live login.
// Refusals: 60003 already used by this account, 60004 unknown code.
//
// Controls:
//   POST /__standin/redeem-codes {codes: [text]}   the valid codes (default: NOLU-GIFT)
//   GET  /__standin/redeem-log                     [{cuid, code}] of every accepted redemption

const DEFAULT_CODES = ['NOLU-GIFT']

export default {
  name: 'redeem',
  install(ctx) {
    let codes = new Set(DEFAULT_CODES)
    let redeemed = []
    ctx.onReset(() => {
      codes = new Set(DEFAULT_CODES)
      redeemed = []
    })

    ctx.route('POST', '/api/frontend/redeems/use', (request) => {
      const { session, refusal } = ctx.auth.sessionOf(request)
      if (refusal) return refusal
      const code = typeof request.body?.code === 'string' ? request.body.code : ''
      if (!codes.has(code)) return ctx.fail(60004, 'invalid redemption code')
      const cuid = session.cuid
      if (redeemed.some((entry) => entry.cuid === cuid && entry.code === code)) {
        return ctx.fail(60003, 'code already used')
      }
      redeemed.push({ cuid, code })
      return ctx.ok(null)
    })

    ctx.control('POST', 'redeem-codes', ({ body }) => {
      if (!Array.isArray(body?.codes) || !body.codes.every((code) => typeof code === 'string')) throw new Error('codes must be a list of texts')
      codes = new Set(body.codes)
      return { json: [...codes] }
    })
    ctx.control('GET', 'redeem-log', () => ({ json: redeemed }))
  },
}
