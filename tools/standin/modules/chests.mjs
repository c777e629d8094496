// Chests and the bag of the stand-in. Opening a chest needs a live login
// (bearer token). The request's click_num is the account's cumulative count:
// it raises the stored total, never lowers it. A chest costs 1000 clicks,
// each side then cools down for 30 minutes on the stand-in's clock
// (left_treasure_chest / right_treasure_chest hold the time it opens again),
// and the reward, taken from the catalogue in turn, goes into the bag.
// Refusals: 70004 no such chest, 70005 not enough clicks, 70006 cooling down.
//
// Controls:
//   POST /__standin/user  {cuid, total_click_count?, total_click_consume?, left_treasure_chest?, right_treasure_chest?}
//        sets those fields on every user record of the account (they exist once it has logged in)
//   POST /__standin/chest-reward {asset_id?, asset_name?, asset_type?, rarity_type?, click_consume?}
//        the next opening's reply fields instead of the catalogue's (click_consume 0 or a blank name included)

import { rewardCatalogue } from './appearance.mjs'

export const CHEST_COST = 1000
export const CHEST_COOLDOWN_MS = 30 * 60_000
const USER_FIELDS = ['total_click_count', 'total_click_consume', 'left_treasure_chest', 'right_treasure_chest']

function bagEntry(reward) {
  return {
    asset_id: reward.asset_id,
    asset_code: String(reward.asset_name ?? '').replace(/\.png$/i, ''),
    asset_name: reward.asset_name,
    asset_type: reward.asset_type,
    quantity: 0,
    is_collect: 0,
    rarity: reward.rarity_type,
    role_id: reward.role_id ?? '0',
    region_code: '',
    series_name: '',
    star_level: 0,
  }
}

export default {
  name: 'chests',
  install(ctx) {
    let nextReward = null
    let turn = 0
    ctx.onReset(() => {
      nextReward = null
      turn = 0
    })

    const refusal = (code, message) => ({ json: ctx.envelope(null, { code, message }) })

    ctx.route('POST', '/api/frontend/chests/open', (request) => {
      const { session, refusal: denied } = ctx.auth.sessionOf(request)
      if (denied) return denied
      const user = ctx.auth.userRecord(session)
      const place = request.body?.place
      if (place !== 'left' && place !== 'right') return refusal(70004, 'no chest available')
      const reported = Math.floor(Number(request.body?.click_num))
      if (Number.isFinite(reported) && reported > user.total_click_count) user.total_click_count = reported
      const field = `${place}_treasure_chest`
      const now = ctx.clock.now()
      if (Number(user[field]) > now) return refusal(70006, 'the chest is cooling down')
      if (user.total_click_count - user.total_click_consume < CHEST_COST) return refusal(70005, 'not enough clicks')

      const catalogue = rewardCatalogue()
      const reward = { ...catalogue[turn % catalogue.length] }
      turn += 1
      const forced = nextReward
      nextReward = null
      const reply = {
        click_consume: CHEST_COST,
        asset_id: reward.asset_id,
        asset_name: reward.asset_name,
        asset_type: reward.asset_type,
        rarity_type: reward.rarity_type,
        ...(forced ?? {}),
      }
      const consume = Math.max(0, Math.floor(Number(reply.click_consume)) || 0)
      user.total_click_consume += consume
      user[field] = now + CHEST_COOLDOWN_MS
      if (String(reply.asset_name ?? '').trim() !== '') {
        let entry = user.bag.find((item) => item.asset_id === reply.asset_id)
        if (!entry) {
          entry = bagEntry({ ...reward, ...reply })
          user.bag.push(entry)
        }
        entry.quantity += 1
      }
      return ctx.ok(reply)
    })

    ctx.route('POST', '/api/frontend/bags/list', (request) => {
      const { session, refusal: denied } = ctx.auth.sessionOf(request)
      if (denied) return denied
      return ctx.ok(ctx.auth.userRecord(session).bag.map((item) => ({ ...item })))
    })

    ctx.control('POST', 'user', ({ body }) => {
      const users = ctx.auth.usersOf(body?.cuid)
      if (users.length === 0) throw new Error('no user record of that account: log in first')
      for (const user of users) {
        for (const field of USER_FIELDS) {
          if (body[field] === undefined) continue
          if (typeof body[field] !== 'number' || !Number.isFinite(body[field])) throw new Error(`${field} must be a number`)
          user[field] = body[field]
        }
      }
      return { json: users.map(({ bag: _bag, ...user }) => user) }
    })

    ctx.control('POST', 'chest-reward', ({ body }) => {
      if (typeof body !== 'object' || body === null) throw new Error('the reward fields must be an object')
      nextReward = body
      return { json: { ok: true } }
    })
  },
}
