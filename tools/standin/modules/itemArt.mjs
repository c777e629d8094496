// Small generated pictures for catalogue items without art on disk: SVG,
// 560 x 560 like the built-in pictures, one colour per item key. A skin's
// body and head frames line up so the pet page can stack them; the atlas
// picture is a framed portrait.

const INK = '#4a3547'

function hue(key) {
  let h = 0
  for (const ch of String(key)) h = (h * 31 + ch.charCodeAt(0)) % 360
  return h
}

const svg = (body) => `<svg xmlns="http://www.w3.org/2000/svg" width="560" height="560" viewBox="0 0 560 560">${body}</svg>\n`
const line = `stroke="${INK}" stroke-width="10" stroke-linejoin="round"`

function bodyFrame(fill, frame) {
  const lift = frame === 2 ? -16 : frame === 3 ? 8 : 0
  return `<ellipse cx="280" cy="${400 + lift}" rx="150" ry="120" fill="${fill}" ${line}/>`
}

function headFrame(fill, frame) {
  const eyes = frame === 2 ? `<path d="M215 250 h40 M305 250 h40" stroke="${INK}" stroke-width="12"/>` : `<circle cx="235" cy="250" r="14" fill="${INK}"/><circle cx="325" cy="250" r="14" fill="${INK}"/>`
  return `<circle cx="280" cy="250" r="120" fill="${fill}" ${line}/>${eyes}`
}

/** The SVG for one picture: part is "body_1".."body_3", "head_1", "head_2", "atlas" or "" (the item itself). */
export function itemPicture(type, key, part = '') {
  const h = hue(key)
  const fill = `hsl(${h} 70% 80%)`
  const deep = `hsl(${h} 55% 55%)`
  if (type === 'character_skin') {
    const [kind, n] = part.split('_')
    if (kind === 'body') return svg(bodyFrame(fill, Number(n)))
    if (kind === 'head') return svg(headFrame(fill, Number(n)))
    return svg(bodyFrame(fill, 1) + headFrame(fill, 1))
  }
  if (type === 'accessory') return svg(`<path d="M200 150 L280 60 L360 150 Z" fill="${deep}" ${line}/><circle cx="280" cy="60" r="18" fill="${fill}" ${line}/>`)
  return svg(`<circle cx="280" cy="280" r="240" fill="${fill}" ${line}/><path d="M200 330 q80 70 160 0" stroke="${INK}" stroke-width="14" fill="none"/><circle cx="220" cy="240" r="18" fill="${INK}"/><circle cx="340" cy="240" r="18" fill="${INK}"/>`)
}

/** The relative paths (asset host) of an item's pictures with the SVG of each. */
export function itemPictures(item) {
  const key = item.asset_code
  const out = new Map()
  if (item.asset_type === 'character_skin') {
    out.set(`/character/${key}.png`, itemPicture('character_skin', key))
    for (const part of ['body_1', 'body_2', 'body_3', 'head_1', 'head_2']) out.set(`/character/${key}_${part}.png`, itemPicture('character_skin', key, part))
    out.set(`/character_atlas/${key}.png`, itemPicture('character_skin', key))
  } else {
    const folder = item.asset_type
    out.set(`/${folder}/${key}.png`, itemPicture(folder, key))
    out.set(`/${folder}_atlas/${key}.png`, itemPicture(folder, key))
  }
  return out
}

/** Every picture path of the given items with its SVG. */
export function itemArtRoutes(items) {
  const out = new Map()
  for (const item of items) for (const [path, svg] of itemPictures(item)) out.set(path, svg)
  return out
}
