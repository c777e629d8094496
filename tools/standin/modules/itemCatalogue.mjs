// The stand-in's one item catalogue: every collectible it knows (skins of
// three roles in three series, universal and role-bound emotes, accessories),
// each in one of the four rarities, plus items generated on request. The
// appearance catalogue, the atlas, the chest rewards, the bags and the
// synthesis all read it. Items whose pictures are not on disk get small
// generated SVG art (see itemArt.mjs).

export const RARITIES = ['common', 'uncommon', 'rare', 'epic']
export const ROLES = [1501, 1502, 1503]
export const SERIES = [1001, 1002, 1003]
export const UNIVERSAL_EMOTE_NAMES = ['idle', 'happy', 'angry', 'surprised', 'pain', 'effort', 'stunned', 'threaten', 'triumph']
const ROLE_EMOTE_CODES = ['wave', 'cheer', 'nap']
export const GENERATED_ID_BASE = 600_000

function entry(asset_id, key, asset_type, rarity, role_id, series_name = '') {
  return {
    asset_id,
    asset_name: `${key}.png`,
    asset_code: key,
    asset_type,
    rarity,
    role_id: String(role_id),
    series_name: String(series_name),
    region_code: '',
    star_level: 0,
  }
}

function builtItems() {
  const items = []
  ROLES.forEach((role, r) =>
    SERIES.forEach((series, s) => {
      items.push(entry(role * 1000 + (series - 1000), `role_${role}_${series}`, 'character_skin', RARITIES[(r + s) % 4], role, series))
    }),
  )
  for (let i = 0; i < 8; i += 1) items.push(entry(2001 + i, `accessory_${1000 + i}`, 'accessory', RARITIES[i % 4], 0))
  UNIVERSAL_EMOTE_NAMES.forEach((name, i) => items.push(entry(3001 + i, `emote_${name}`, 'emote', RARITIES[i % 4], 0)))
  ROLES.forEach((role, r) =>
    ROLE_EMOTE_CODES.forEach((code, k) => items.push(entry(3101 + r * 10 + k, `emote_${role}_${code}`, 'emote', RARITIES[(r + k + 1) % 4], role))),
  )
  return items
}

const TYPES = ['character_skin', 'accessory', 'emote']

/** The n-th generated item (0-based): types and rarities in turn, ids from GENERATED_ID_BASE. */
export function generatedItem(n) {
  const id = GENERATED_ID_BASE + n
  const type = TYPES[n % 3]
  const rarity = RARITIES[Math.floor(n / 3) % 4]
  if (type === 'character_skin') {
    const role = ROLES[n % ROLES.length]
    return entry(id, `role_${role}_${9000 + n}`, type, rarity, role, 9000 + n)
  }
  if (type === 'accessory') return entry(id, `accessory_${id}`, type, rarity, 0)
  return entry(id, `emote_0_g${n}`, type, rarity, 0)
}

/** A catalogue: the built items and any generated ones, looked up by id. */
export function createItemCatalogue() {
  let items = builtItems()
  let generated = 0
  let byId = new Map(items.map((item) => [item.asset_id, item]))
  return {
    all: () => items,
    byId: (id) => byId.get(Number(id)) ?? null,
    generate(count) {
      const added = []
      for (let i = 0; i < count; i += 1) added.push(generatedItem(generated + i))
      generated += count
      items = [...items, ...added]
      byId = new Map(items.map((item) => [item.asset_id, item]))
      return added
    },
    reset() {
      items = builtItems()
      generated = 0
      byId = new Map(items.map((item) => [item.asset_id, item]))
    },
  }
}

/** The catalogue shared by the modules of one stand-in. */
export const itemCatalogue = createItemCatalogue()

export const RARITY_RANK = Object.fromEntries(RARITIES.map((rarity, i) => [rarity, i]))
