// The account's collection on the stand-in: the atlas (every catalogue
// item), favourites, the worn appearance (seen in user/me), presets (10 at
// most), the synthesis (upgrade and same level) and redemption codes. The
// bag itself is the user record's list that the chests module serves.
//
// Refusals: 50005 item not in the catalogue, 50006 not owned or not enough
// spare copies (nothing is consumed then), 50002 a synthesis of the wrong
// size, of mixed type or rarity, or of the top rarity; 20017 an emote of
// another role; 50001 a preset over the limit, an unknown preset or a sixth
// emote; 60003 a code used before by the account, 60004 an unknown code.
//
// Controls:
//   POST /__standin/bag {cuid, items: [{asset_id, quantity?, is_collect?}]} | {cuid, raw: [...]}
//        replaces the bag of every user record of the account (raw: entries as given)
//   GET  /__standin/bag?cuid=...          the bag of the account's first user record
//   POST /__standin/synthesis-seed {seed} the pick of the synthesis restarts from this seed
//   POST /__standin/generate-items {count, cuid?, quantity?}  adds generated catalogue items
//        (and puts them into the account's bag when cuid is given)
//   GET  /__standin/redeem-log            [{cuid, code}] of every accepted redemption

import { RARITIES, RARITY_RANK } from './itemCatalogue.mjs'

export const PRESET_LIMIT = 10
export const UPGRADE_INPUTS = 10
export const SAME_LEVEL_INPUTS = 5
const MAX_EMOTES = 5
const DEFAULT_SEED = 20_240_601
const DEFAULT_CODES = { 'NOLU-WELCOME': [2003], 'NOLU-EMOTES': [3004, 3005], 'NOLU-GIFT': [2003] }

/** A small seeded generator (mulberry32). */
export function seededPick(seed) {
  let a = seed >>> 0
  return () => {
    a = (a + 0x6d2b79f5) >>> 0
    let t = a
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

export function bagEntryOf(item, quantity = 1, isCollect = 0) {
  return { ...item, quantity, is_collect: isCollect ? 1 : 0 }
}

/** Checks a synthesis request against a bag; returns {code} for a refusal or {type, rarity, counts}. */
export function checkSynthesis(ids, bag, catalogue, size, upgrade) {
  if (!Array.isArray(ids) || ids.length !== size || !ids.every((id) => Number.isInteger(id) && id > 0)) return { code: 50002 }
  const counts = new Map()
  for (const id of ids) counts.set(id, (counts.get(id) ?? 0) + 1)
  let type = null
  let rarity = null
  for (const id of counts.keys()) {
    const item = catalogue.byId(id)
    if (!item) return { code: 50005 }
    if ((type !== null && item.asset_type !== type) || (rarity !== null && item.rarity !== rarity)) return { code: 50002 }
    type = item.asset_type
    rarity = item.rarity
  }
  for (const [id, count] of counts) {
    const owned = bag.find((entry) => entry.asset_id === id)
    // One copy of every item stays in the bag.
    if (!owned || owned.quantity - 1 < count) return { code: 50006 }
  }
  if (upgrade && RARITY_RANK[rarity] === RARITIES.length - 1) return { code: 50002 }
  return { type, rarity, counts }
}

function appearanceRecord(item, skin) {
  if (!item) return null
  const record = { id: item.asset_id, name: item.asset_name, x: 0, y: 0 }
  if (skin) Object.assign(record, { my_x: 0, my_y: 0 })
  return record
}

export default {
  name: 'collection',
  install(ctx) {
    const catalogue = ctx.items.catalogue
    let pick = seededPick(DEFAULT_SEED)
    let nextPresetId = 1
    let codes = new Map(Object.entries(DEFAULT_CODES))
    /** Every accepted redemption, as {cuid, code}. */
    let redeemed = []
    const extras = new WeakMap()
    ctx.onReset(() => {
      pick = seededPick(DEFAULT_SEED)
      nextPresetId = 1
      codes = new Map(Object.entries(DEFAULT_CODES))
      redeemed = []
    })

    /** Per user record: presets and used codes. */
    const extraOf = (user) => {
      let extra = extras.get(user)
      if (!extra) {
        extra = { presets: [], usedCodes: new Set() }
        extras.set(user, extra)
      }
      return extra
    }

    const signedIn = (handler) => (request) => {
      const { session, refusal } = ctx.auth.sessionOf(request)
      if (refusal) return refusal
      return handler(ctx.auth.userRecord(session), request, session)
    }

    const owned = (user, id) => user.bag.find((entry) => entry.asset_id === id && entry.quantity > 0) ?? null
    const refuse = (code) => ctx.fail(code, 'refused by the stand-in')

    ctx.route(
      'GET',
      '/api/common/atlas',
      () => ctx.ok(RARITIES.map((rarity) => ({
        rarity,
        appearances: catalogue
          .all()
          .filter((item) => item.rarity === rarity)
          .map(({ asset_type, ...item }) => ({ ...item, asset_type: `${asset_type}_atlas` })),
      }))),
    )

    const setFavourite = (value) =>
      signedIn((user, request) => {
        const id = Number(request.body?.asset_id)
        if (!catalogue.byId(id)) return refuse(50005)
        const entry = owned(user, id)
        if (!entry) return refuse(50006)
        entry.is_collect = value
        return ctx.ok({ asset_id: id, is_collect: value })
      })
    ctx.route('POST', '/api/frontend/assets/favorites', setFavourite(1))
    ctx.route('POST', '/api/frontend/assets/favorites/cancel', setFavourite(0))

    /** Reads a requested look: {character, accessory, emotes} or {code}. */
    const readLook = (user, body) => {
      const characterId = Number(body?.character_asset_id)
      const accessoryId = Number(body?.accessory_asset_id ?? 0)
      const emoteIds = Array.isArray(body?.emote_asset_ids) ? body.emote_asset_ids.map(Number) : []
      const character = catalogue.byId(characterId)
      if (!character || character.asset_type !== 'character_skin') return { code: 50005 }
      if (!owned(user, characterId)) return { code: 50006 }
      let accessory = null
      if (accessoryId !== 0) {
        accessory = catalogue.byId(accessoryId)
        if (!accessory || accessory.asset_type !== 'accessory') return { code: 50005 }
        if (!owned(user, accessoryId)) return { code: 50006 }
      }
      if (emoteIds.length > MAX_EMOTES || new Set(emoteIds).size !== emoteIds.length) return { code: 50001 }
      const emotes = []
      for (const id of emoteIds) {
        const emote = catalogue.byId(id)
        if (!emote || emote.asset_type !== 'emote') return { code: 50005 }
        if (!owned(user, id)) return { code: 50006 }
        if (emote.role_id !== '0' && emote.role_id !== character.role_id) return { code: 20017 }
        emotes.push(emote)
      }
      return { character, accessory, emotes }
    }

    ctx.route(
      'PUT',
      '/api/frontend/user/me/appearance',
      signedIn((user, request) => {
        const look = readLook(user, request.body)
        if (look.code) return refuse(look.code)
        user.character = appearanceRecord(look.character, true)
        user.accessory = appearanceRecord(look.accessory, false)
        user.emote = look.emotes.map((emote) => appearanceRecord(emote, false))
        user.role_id = look.character.role_id
        return ctx.ok({ role_id: user.role_id, character: user.character, accessory: user.accessory, emote: user.emote })
      }),
    )

    const presetReply = (preset) => ({
      preset_id: preset.preset_id,
      character_asset_id: preset.character.asset_id,
      character_asset_name: preset.character.asset_name,
      character_offset_x: 0,
      character_offset_y: 0,
      character_my_offset_x: 0,
      character_my_offset_y: -4,
      ...(preset.accessory ? { accessory_asset_id: preset.accessory.asset_id, accessory_asset_name: preset.accessory.asset_name } : {}),
      emotes: preset.emotes.map((emote) => ({ asset_id: emote.asset_id, asset_name: emote.asset_name, x: 0, y: 0 })),
    })

    ctx.route('GET', '/api/frontend/presets', signedIn((user) => ctx.ok(extraOf(user).presets.map(presetReply))))
    ctx.route(
      'POST',
      '/api/frontend/presets',
      signedIn((user, request) => {
        const extra = extraOf(user)
        if (extra.presets.length >= PRESET_LIMIT) return refuse(50001)
        const look = readLook(user, request.body)
        if (look.code) return refuse(look.code)
        const preset = { preset_id: nextPresetId, ...look }
        nextPresetId += 1
        extra.presets.push(preset)
        return ctx.ok(presetReply(preset))
      }),
    )
    ctx.route(
      'DELETE',
      '/api/frontend/presets',
      signedIn((user, request) => {
        const id = Number(request.body?.preset_id ?? request.query?.preset_id)
        const extra = extraOf(user)
        const at = extra.presets.findIndex((preset) => preset.preset_id === id)
        if (at < 0) return refuse(50001)
        extra.presets.splice(at, 1)
        return ctx.ok({ preset_id: id })
      }),
    )

    const grant = (user, item) => {
      let entry = user.bag.find((e) => e.asset_id === item.asset_id)
      if (!entry) {
        entry = bagEntryOf(item, 0)
        user.bag.push(entry)
      }
      entry.quantity += 1
    }

    const synthesis = (size, upgrade) =>
      signedIn((user, request) => {
        const checked = checkSynthesis(request.body?.asset_ids, user.bag, catalogue, size, upgrade)
        if (checked.code) return refuse(checked.code)
        const rarity = upgrade ? RARITIES[RARITY_RANK[checked.rarity] + 1] : checked.rarity
        const pool = catalogue.all().filter((item) => item.asset_type === checked.type && item.rarity === rarity)
        if (pool.length === 0) return refuse(50002)
        const prize = pool[Math.floor(pick() * pool.length)]
        // Consume and grant in one step: nothing above can fail half-way.
        for (const [id, count] of checked.counts) user.bag.find((entry) => entry.asset_id === id).quantity -= count
        grant(user, prize)
        return ctx.ok({ asset_id: prize.asset_id, asset_name: prize.asset_name, asset_type: prize.asset_type, rarity_type: prize.rarity })
      })
    ctx.route('POST', '/api/frontend/assets/synthesis', synthesis(UPGRADE_INPUTS, true))
    ctx.route('POST', '/api/frontend/assets/synthesis/same-level', synthesis(SAME_LEVEL_INPUTS, false))

    ctx.route(
      'POST',
      '/api/frontend/redeems/use',
      signedIn((user, request, session) => {
        const code = String(request.body?.code ?? '').trim()
        const ids = codes.get(code)
        if (!ids) return refuse(60004)
        const extra = extraOf(user)
        if (extra.usedCodes.has(code)) return refuse(60003)
        extra.usedCodes.add(code)
        redeemed.push({ cuid: session.cuid, code })
        const items = ids.map((id) => catalogue.byId(id)).filter(Boolean)
        for (const item of items) grant(user, item)
        return ctx.ok(items.map((item) => ({ asset_id: item.asset_id, asset_name: item.asset_name, asset_type: item.asset_type, rarity_type: item.rarity })))
      }),
    )

    const bagFromItems = (items) =>
      items.map((raw) => {
        const item = catalogue.byId(raw?.asset_id)
        if (!item) throw new Error(`asset ${raw?.asset_id} is not in the catalogue`)
        const quantity = raw.quantity ?? 1
        if (!Number.isInteger(quantity) || quantity < 1) throw new Error('quantity must be a whole number above 0')
        return bagEntryOf(item, quantity, raw.is_collect)
      })

    const usersOf = (cuid) => {
      const users = ctx.auth.usersOf(cuid)
      if (users.length === 0) throw new Error('no user record of that account: log in first')
      return users
    }

    ctx.control('POST', 'bag', ({ body }) => {
      const users = usersOf(body?.cuid)
      let bag
      if (Array.isArray(body?.raw)) bag = body.raw
      else if (Array.isArray(body?.items)) bag = bagFromItems(body.items)
      else throw new Error('items (or raw) must be a list')
      for (const user of users) user.bag = structuredClone(bag)
      return { json: users[0].bag }
    })
    ctx.control('GET', 'bag', ({ query }) => ({ json: usersOf(query?.cuid)[0].bag }))
    ctx.control('GET', 'redeem-log', () => ({ json: redeemed }))
    ctx.control('POST', 'synthesis-seed', ({ body }) => {
      if (!Number.isInteger(body?.seed)) throw new Error('seed must be a whole number')
      pick = seededPick(body.seed)
      return { json: { ok: true } }
    })
    ctx.control('POST', 'generate-items', ({ body }) => {
      const count = body?.count
      if (!Number.isInteger(count) || count < 1 || count > 10_000) throw new Error('count must be a whole number from 1 to 10000')
      const added = catalogue.generate(count)
      ctx.items.servePictures(added)
      if (body.cuid !== undefined) {
        for (const user of usersOf(body.cuid)) user.bag.push(...added.map((item) => bagEntryOf(item, body.quantity ?? 1)))
      }
      return { json: added.map((item) => item.asset_id) }
    })
  },
}
