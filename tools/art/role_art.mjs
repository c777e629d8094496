#!/usr/bin/env node
// Writes the SVG sources of the pet's built-in pictures (and the stand-in's
// extra skin) into a folder tree keyed like the built-in picture table:
//   node tools/art/role_art.mjs OUT_DIR [builtin|standin]
// Each picture is a 560 x 560 view box; the body and head layers of a skin
// line up so that the page can stack them.

import { mkdirSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'

const [outDir, set = 'builtin'] = process.argv.slice(2)
if (!outDir) {
  console.error('usage: role_art.mjs OUT_DIR [builtin|standin]')
  process.exit(2)
}

const INK = '#4a3547'

const SKINS = {
  // Warm cream with peach ears: the guest's companion.
  role_1501_1001: { fur: '#ffe2bf', shade: '#f6c493', belly: '#fff6e9', ear: '#ffb2a6', cheek: '#ff9aa2', tail: '#f6c493' },
  // Mint with a teal back.
  role_1502_1001: { fur: '#c9f2df', shade: '#8fd9bd', belly: '#effcf5', ear: '#ffc2d6', cheek: '#ff9fb8', tail: '#8fd9bd' },
  // Lavender (the stand-in's third skin).
  role_1503_1001: { fur: '#ddd0ff', shade: '#b6a2f2', belly: '#f6f1ff', ear: '#ffb8e0', cheek: '#ff9fcf', tail: '#b6a2f2' },
}

const svg = (body, viewBox = '0 0 560 560') =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="560" height="560" viewBox="${viewBox}">${body}</svg>\n`
const stroke = (width = 10, colour = INK) => `stroke="${colour}" stroke-width="${width}" stroke-linejoin="round" stroke-linecap="round"`
const line = stroke()

function paw(x, y, c, raised) {
  const angle = raised === 'left' ? -35 : raised === 'right' ? 35 : 0
  return `<g transform="rotate(${angle} ${x} ${y + 30})"><ellipse cx="${x}" cy="${y}" rx="34" ry="42" fill="${c.fur}" ${line}/>` +
    `<path d="M${x - 12} ${y - 22} v14 M${x + 12} ${y - 22} v14" ${stroke(6)} fill="none"/></g>`
}

function body(c, frame) {
  const left = frame === 2 ? paw(150, 330, c, 'left') : paw(190, 420, c)
  const right = frame === 3 ? paw(410, 330, c, 'right') : paw(370, 420, c)
  return (
    // tail curling up behind the right side
    `<path d="M380 470 C470 480 500 400 470 350 C455 325 425 335 440 360 C458 395 440 440 385 440 Z" fill="${c.tail}" ${line}/>` +
    // body
    `<path d="M170 470 C150 380 190 300 280 300 C370 300 410 380 390 470 C380 505 180 505 170 470 Z" fill="${c.fur}" ${line}/>` +
    `<ellipse cx="280" cy="420" rx="72" ry="60" fill="${c.belly}"/>` +
    // feet
    `<ellipse cx="225" cy="492" rx="44" ry="26" fill="${c.fur}" ${line}/>` +
    `<ellipse cx="335" cy="492" rx="44" ry="26" fill="${c.fur}" ${line}/>` +
    `<path d="M215 486 v10 M235 486 v10 M325 486 v10 M345 486 v10" ${stroke(5)}/>` +
    left +
    right
  )
}

function head(c, frame) {
  const eyes =
    frame === 2
      ? `<path d="M196 248 q24 18 48 0 M316 248 q24 18 48 0" ${stroke(11)} fill="none"/>`
      : `<ellipse cx="220" cy="240" rx="24" ry="30" fill="${INK}"/><ellipse cx="340" cy="240" rx="24" ry="30" fill="${INK}"/>` +
        `<circle cx="229" cy="228" r="9" fill="#fff"/><circle cx="349" cy="228" r="9" fill="#fff"/>` +
        `<circle cx="213" cy="254" r="4" fill="#fff"/><circle cx="333" cy="254" r="4" fill="#fff"/>`
  return (
    // ears
    `<path d="M140 170 C120 90 150 50 175 55 C205 60 230 110 235 130 Z" fill="${c.fur}" ${line}/>` +
    `<path d="M160 140 C150 100 165 80 178 84 C195 90 205 115 208 126 Z" fill="${c.ear}"/>` +
    `<path d="M420 170 C440 90 410 50 385 55 C355 60 330 110 325 130 Z" fill="${c.fur}" ${line}/>` +
    `<path d="M400 140 C410 100 395 80 382 84 C365 90 355 115 352 126 Z" fill="${c.ear}"/>` +
    // head
    `<ellipse cx="280" cy="235" rx="160" ry="132" fill="${c.fur}" ${line}/>` +
    `<path d="M160 200 C190 130 370 130 400 200 C350 170 210 170 160 200 Z" fill="${c.shade}" opacity="0.55"/>` +
    eyes +
    `<ellipse cx="180" cy="290" rx="30" ry="18" fill="${c.cheek}" opacity="0.75"/>` +
    `<ellipse cx="380" cy="290" rx="30" ry="18" fill="${c.cheek}" opacity="0.75"/>` +
    `<path d="M270 272 q10 8 20 0" fill="${INK}"/>` +
    `<path d="M252 288 q14 16 28 0 q14 16 28 0" ${stroke(8)} fill="none"/>`
  )
}

function portrait(c) {
  return (
    `<rect x="20" y="20" width="520" height="520" rx="110" fill="${c.shade}"/>` +
    `<rect x="44" y="44" width="472" height="472" rx="92" fill="${c.belly}"/>` +
    `<g transform="translate(0 60)">${head(c, 1)}</g>`
  )
}

const ACCESSORIES = {
  // A sprout with a pink bud, sitting between the ears.
  accessory_1000: { leaf: '#7ccf7a', bud: '#ff8fb1', tile: '-331 133' },
  // A sky-blue bow (the stand-in's second accessory).
  accessory_1001: { leaf: '#7fb8ff', bud: '#ffd76e', tile: '-308 49' },
}

function accessory(a, name) {
  if (name === 'accessory_1001') {
    return `<path d="M280 112 C240 70 190 80 200 118 C208 150 250 140 280 120 C310 140 352 150 360 118 C370 80 320 70 280 112 Z" fill="${a.leaf}" ${line}/>` +
      `<circle cx="280" cy="116" r="18" fill="${a.bud}" ${stroke(8)}/>`
  }
  return `<path d="M280 110 C280 90 282 70 290 56" ${line} fill="none"/>` +
    `<path d="M288 64 C300 30 350 30 360 46 C345 70 310 76 288 64 Z" fill="${a.leaf}" ${stroke(8)}/>` +
    `<path d="M286 70 C270 40 228 44 222 60 C238 80 268 82 286 70 Z" fill="${a.leaf}" ${stroke(8)}/>` +
    `<circle cx="290" cy="52" r="20" fill="${a.bud}" ${stroke(8)}/>`
}

function accessoryTile(a, name) {
  return `<rect x="20" y="20" width="520" height="520" rx="110" fill="#fff4d6"/>` +
    `<g transform="translate(${a.tile}) scale(2.1)">${accessory(a, name)}</g>`
}

const EMOTES = {
  idle: { bg: '#d9e4ff', face: `<path d="M190 250 h50 M320 250 h50" ${stroke(16)}/><path d="M240 340 h80" ${stroke(14)}/><circle cx="400" cy="150" r="14" fill="${INK}"/><circle cx="440" cy="120" r="10" fill="${INK}"/>` },
  happy: { bg: '#ffe89a', face: `<path d="M180 260 q35 -45 70 0 M310 260 q35 -45 70 0" ${stroke(16)} fill="none"/><path d="M200 320 q80 90 160 0 Z" fill="#ff7a8a" ${stroke(12)}/>` },
  angry: { bg: '#ffb3a7', face: `<path d="M175 210 l70 35 M385 210 l-70 35" ${stroke(16)}/><circle cx="220" cy="270" r="18" fill="${INK}"/><circle cx="340" cy="270" r="18" fill="${INK}"/><path d="M220 360 q60 -45 120 0" ${stroke(14)} fill="none"/><path d="M390 120 l20 40 l25 -30 l10 40" ${stroke(12, '#e0394a')} fill="none"/>` },
  surprised: { bg: '#c7f0ff', face: `<circle cx="215" cy="250" r="26" fill="${INK}"/><circle cx="345" cy="250" r="26" fill="${INK}"/><ellipse cx="280" cy="355" rx="32" ry="40" fill="${INK}"/><path d="M430 100 v70" ${stroke(20)}/><circle cx="430" cy="205" r="12" fill="${INK}"/>` },
  pain: { bg: '#e3d4ff', face: `<path d="M185 225 l50 30 l-50 30 M375 225 l-50 30 l50 30" ${stroke(14)} fill="none"/><path d="M220 360 q15 -20 30 0 q15 20 30 0 q15 -20 30 0 q15 20 30 0" ${stroke(10)} fill="none"/><path d="M410 270 q20 40 0 60 q-20 -20 0 -60 Z" fill="#7cc4ff"/>` },
  effort: { bg: '#ffd3a1', face: `<path d="M180 235 l60 20 M380 235 l-60 20" ${stroke(14)}/><circle cx="225" cy="275" r="16" fill="${INK}"/><circle cx="335" cy="275" r="16" fill="${INK}"/><rect x="230" y="335" width="100" height="30" rx="10" fill="#fff" ${stroke(10)}/><path d="M420 150 q25 45 0 70 q-25 -25 0 -70 Z" fill="#7cc4ff"/>` },
  stunned: { bg: '#d7f5c9', face: `<path d="M215 250 m-30 0 a30 30 0 1 1 30 30 a18 18 0 1 1 -14 -18" ${stroke(10)} fill="none"/><path d="M345 250 m-30 0 a30 30 0 1 1 30 30 a18 18 0 1 1 -14 -18" ${stroke(10)} fill="none"/><ellipse cx="280" cy="360" rx="26" ry="18" fill="${INK}"/><path d="M150 130 l12 24 l26 4 l-19 18 l5 26 l-24 -12 l-24 12 l5 -26 l-19 -18 l26 -4 Z" fill="#ffd23f"/>` },
  threaten: { bg: '#ffc4dd', face: `<path d="M180 230 l60 25 M380 230 l-60 25" ${stroke(14)}/><circle cx="225" cy="275" r="15" fill="${INK}"/><circle cx="335" cy="275" r="15" fill="${INK}"/><path d="M200 340 q80 40 160 0" ${stroke(12)} fill="none"/><path d="M235 352 l12 26 l12 -22 M325 352 l-12 26 l-12 -22" fill="#fff" ${stroke(8)}/>` },
  triumph: { bg: '#fff0b3', face: `<path d="M180 260 q35 -40 70 0 M310 260 q35 -40 70 0" ${stroke(16)} fill="none"/><path d="M230 330 q50 50 100 0" ${stroke(14)} fill="none"/><path d="M190 150 l30 -60 l30 40 l30 -55 l30 55 l30 -40 l30 60 Z" fill="#ffcb3d" ${stroke(10)}/>` },
}

function emote(e) {
  return `<circle cx="280" cy="280" r="250" fill="${e.bg}" ${stroke(14)}/>${e.face}`
}

const files = {}
const skinNames = set === 'standin' ? ['role_1503_1001'] : ['role_1501_1001', 'role_1502_1001']
for (const name of skinNames) {
  const c = SKINS[name]
  for (const frame of [1, 2, 3]) files[`character/${name}_body_${frame}.svg`] = svg(body(c, frame))
  for (const frame of [1, 2]) files[`character/${name}_head_${frame}.svg`] = svg(head(c, frame))
  files[`character/${name}.svg`] = svg(body(c, 1) + head(c, 1))
  files[`character_atlas/${name}.svg`] = svg(portrait(c))
}
for (const name of set === 'standin' ? ['accessory_1001'] : ['accessory_1000']) {
  files[`accessory/${name}.svg`] = svg(accessory(ACCESSORIES[name], name))
  files[`accessory_atlas/${name}.svg`] = svg(accessoryTile(ACCESSORIES[name], name))
}
if (set === 'builtin') for (const [name, e] of Object.entries(EMOTES)) files[`emote/emote_${name}.svg`] = svg(emote(e))

for (const [path, text] of Object.entries(files)) {
  const target = join(outDir, path)
  mkdirSync(dirname(target), { recursive: true })
  writeFileSync(target, text)
}
console.log(`${Object.keys(files).length} pictures in ${outDir}`)
