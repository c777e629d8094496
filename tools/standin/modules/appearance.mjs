// The asset host's appearance catalog: the pointer file, the catalog itself
// (three skins in clearly different colours, the two built-in keys among
// them, with every layer and offset; accessories, emotes and atlas entries,
// one of which names an asset of another type) and its pictures. Pictures
// are served both where the catalog points and at the relative paths the
// pages build themselves (character/<key>_body_1.png, ...).
//
// Controls:
//   POST /__standin/appearance {mode?, bumpTs?}
//        mode "ok", "bad-shape" (catalog without groups), "empty" (every group
//        there, listing nothing), "no-url" (pointer without url), "http-500"
//        (pointer answers 500) or "hang" (the catalog never answers); bumpTs
//        true announces a new catalog time stamp
//   GET  /__standin/appearance    {mode, jsonTs, downloads}: downloads counts catalog files served

import { readdirSync, readFileSync, statSync } from 'node:fs'
import { dirname, join, relative } from 'node:path'
import { fileURLToPath } from 'node:url'
import { itemArtRoutes } from './itemArt.mjs'
import { itemCatalogue } from './itemCatalogue.mjs'

export const POINTER_PATH = '/app/json-host/appearance_asset_host.json'
export const CATALOG_PATH = '/app/json/appearance_asset.json'
export const FIRST_ASSETS_JSON_TS = 1_700_000_000_000

const here = dirname(fileURLToPath(import.meta.url))
const PICTURE_ROOTS = [join(here, '../../../web/assets/role'), join(here, '../assets/role')]
const MODES = new Set(['ok', 'bad-shape', 'empty', 'no-url', 'http-500', 'hang'])

/** Skins: asset id, file key, accessory offset on the character. */
export const SKINS = [
  { id: 1501001, key: 'role_1501_1001', role: 1501, offset: [0, 0] },
  { id: 1502001, key: 'role_1502_1001', role: 1502, offset: [0, 4] },
  { id: 1503001, key: 'role_1503_1001', role: 1503, offset: [2, 6] },
]
export const ACCESSORIES = [
  { id: 2001, key: 'accessory_1000' },
  { id: 2002, key: 'accessory_1001' },
]
export const EMOTES = ['idle', 'happy', 'angry', 'surprised', 'pain', 'effort', 'stunned', 'threaten', 'triumph'].map((name, i) => ({
  id: 3001 + i,
  key: `emote_${name}`,
}))

function listPictures() {
  const pictures = new Map()
  const walk = (root, dir) => {
    let names = []
    try {
      names = readdirSync(dir)
    } catch {
      return
    }
    for (const name of names) {
      const path = join(dir, name)
      if (statSync(path).isDirectory()) walk(root, path)
      else if (name.endsWith('.png')) pictures.set(`/${relative(root, path).split('\\').join('/')}`, path)
    }
  }
  for (const root of PICTURE_ROOTS) walk(root, root)
  return pictures
}

export function buildCatalog(origin) {
  const layer = (path, offset = [0, 0]) => ({ url: path, offset_x: offset[0], offset_y: offset[1], my_offset_x: 0, my_offset_y: 0 })
  const character_skin = {}
  for (const skin of SKINS) {
    const file = (part) => `character/${skin.key}_${part}.png`
    character_skin[skin.id] = {
      url: `character/${skin.key}.png`,
      game_role_id: skin.role,
      offset_x: skin.offset[0],
      offset_y: skin.offset[1],
      my_offset_x: 0,
      my_offset_y: -4,
      body1: layer(file('body_1')),
      body2: layer(file('body_2')),
      body3: layer(file('body_3')),
      head1: layer(file('head_1')),
      head2: layer(file('head_2')),
    }
  }
  // One skin names its pictures with absolute addresses.
  character_skin[1502001].head1.url = `${origin}/character/role_1502_1001_head_1.png`
  const accessory = Object.fromEntries(ACCESSORIES.map((a) => [a.id, { url: `accessory/${a.key}.png`, game_role_id: 0 }]))
  const emote = Object.fromEntries(EMOTES.map((e) => [e.id, { url: `emote/${e.key}.png`, game_role_id: 0, offset_x: 0, offset_y: -10 }]))
  const character_skin_atlas = Object.fromEntries(
    SKINS.map((skin, i) => [91001 + i, { url: `character_atlas/${skin.key}.png`, height_light_id: skin.id, game_role_id: skin.role }]),
  )
  const accessory_atlas = {
    ...Object.fromEntries(ACCESSORIES.map((a, i) => [92001 + i, { url: `accessory_atlas/${a.key}.png`, height_light_id: a.id }])),
    // Names an emote: kept in the atlas map, attached to nothing.
    92999: { url: 'accessory_atlas/accessory_1000.png', height_light_id: EMOTES[1].id },
  }
  const emote_atlas = Object.fromEntries(EMOTES.map((e, i) => [93001 + i, { url: `emote_atlas/${e.key}.png`, height_light_id: e.id }]))
  const groups = { character_skin, accessory, emote, character_skin_atlas, accessory_atlas, emote_atlas }
  addCatalogueItems(groups)
  return groups
}

/** The item catalogue's other items, with their generated pictures; atlas ids are the item id plus ATLAS_ID_OFFSET. */
export const ATLAS_ID_OFFSET = 10_000_000
function addCatalogueItems(groups) {
  for (const item of itemCatalogue.all()) {
    const type = item.asset_type
    if (groups[type][item.asset_id]) continue
    const key = item.asset_code
    const atlas = { url: `${type}_atlas/${key}.png`, height_light_id: item.asset_id, game_role_id: Number(item.role_id) }
    groups[`${type}_atlas`][item.asset_id + ATLAS_ID_OFFSET] = atlas
    if (type !== 'character_skin') {
      groups[type][item.asset_id] = { url: `${type}/${key}.png`, game_role_id: Number(item.role_id), offset_x: 0, offset_y: type === 'emote' ? -10 : 0 }
      continue
    }
    const layer = (part) => ({ url: `character/${key}_${part}.png`, offset_x: 0, offset_y: 0, my_offset_x: 0, my_offset_y: 0 })
    groups.character_skin[item.asset_id] = {
      url: `character/${key}.png`,
      game_role_id: Number(item.role_id),
      offset_x: 0,
      offset_y: 0,
      my_offset_x: 0,
      my_offset_y: -4,
      body1: layer('body_1'),
      body2: layer('body_2'),
      body3: layer('body_3'),
      head1: layer('head_1'),
      head2: layer('head_2'),
    }
  }
}

/** Catalogue entries as chest rewards, in turn: name, type and rarity. */
export function rewardCatalogue() {
  return [SKINS[2].id, ACCESSORIES[1].id, ...EMOTES.map((e) => e.id)].map((id) => {
    const item = itemCatalogue.byId(id)
    return { asset_id: id, asset_name: item.asset_name, asset_type: item.asset_type, rarity_type: item.rarity, role_id: item.role_id }
  })
}

function freshState() {
  return { mode: 'ok', jsonTs: FIRST_ASSETS_JSON_TS, downloads: 0 }
}

export default {
  name: 'appearance',
  install(ctx) {
    let state = freshState()
    ctx.onReset(() => {
      state = freshState()
    })
    ctx.assetsJsonTs = () => state.jsonTs

    ctx.route('GET', POINTER_PATH, () => {
      if (state.mode === 'http-500') return { status: 500, json: ctx.envelope(null, { code: 500, message: 'forced by the stand-in' }) }
      if (state.mode === 'no-url') return { json: { url: '  ' } }
      return { json: { url: `${ctx.origin()}${CATALOG_PATH}` } }
    })

    ctx.route('GET', CATALOG_PATH, () => {
      if (state.mode === 'hang') return new Promise(() => {})
      state.downloads += 1
      if (state.mode === 'bad-shape') return { json: { character_skin: 'not a group', version: 3 } }
      if (state.mode === 'empty') return { json: Object.fromEntries(Object.keys(buildCatalog(ctx.origin())).map((group) => [group, {}])) }
      return { json: buildCatalog(ctx.origin()) }
    })

    const pictures = listPictures()
    for (const [path, file] of pictures) {
      ctx.route('GET', path, () => ({ body: readFileSync(file), contentType: 'image/png' }))
    }
    // Items without art on disk (generated ones included, as they come) get generated SVG.
    const servePictures = (items) => {
      for (const [path, svg] of itemArtRoutes(items)) {
        if (!pictures.has(path)) ctx.route('GET', path, () => ({ body: Buffer.from(svg), contentType: 'image/svg+xml' }))
      }
    }
    servePictures(itemCatalogue.all())
    ctx.items = { catalogue: itemCatalogue, servePictures }
    ctx.onReset(() => itemCatalogue.reset())

    ctx.control('POST', 'appearance', ({ body }) => {
      if (body?.mode !== undefined) {
        if (!MODES.has(body.mode)) throw new Error(`mode must be one of ${[...MODES].join(', ')}`)
        state.mode = body.mode
      }
      if (body?.bumpTs === true) state.jsonTs += 1
      return { json: { mode: state.mode, jsonTs: state.jsonTs, downloads: state.downloads } }
    })
    ctx.control('GET', 'appearance', () => ({ json: { mode: state.mode, jsonTs: state.jsonTs, downloads: state.downloads } }))
  },
}
