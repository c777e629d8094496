// The asset host's dictionary files: the index "/app/json-host/dict_host.json"
// mapping each language key to its dictionary address, and one dictionary per
// language. The activity configuration names the stand-in itself as the asset
// host, so these paths live on the same server.
//
// Controls:
//   POST /__standin/dict-host      {mode}        "ok", "empty-map", "http-500" or "bad-shape"
//   POST /__standin/dict-language  {lang, mode?, body?}
//        mode "ok", "http-500" or "bad-shape"; body replaces that language's dictionary
//   GET  /__standin/dict-requests  the dictionary requests served (index and languages)

import { keepNewest } from '../logs.mjs'
import { UNIVERSAL_EMOTE_NAMES, itemCatalogue } from './itemCatalogue.mjs'

export const DICT_HOST_PATH = '/app/json-host/dict_host.json'
export const DICT_LANGUAGE_PREFIX = '/app/json-host/dict/'

/** The language keys of the index: locale codes, with pt as "pt_br". */
export const DICT_LANGUAGE_KEYS = ['zh', 'en', 'tw', 'jp', 'kr', 'de', 'es', 'fr', 'pt_br', 'th']

const INDEX_MODES = new Set(['ok', 'empty-map', 'http-500', 'bad-shape'])
const LANGUAGE_MODES = new Set(['ok', 'http-500', 'bad-shape'])

const title = (word) => word.charAt(0).toUpperCase() + word.slice(1)

/** A small dictionary: names of the item catalogue and of an asset the built-in tables do not know. */
function defaultDictionary() {
  const accessories = Object.fromEntries(
    itemCatalogue
      .all()
      .filter((item) => item.asset_type === 'accessory')
      .map((item, i) => [item.asset_name, ['Leaf Sprout', 'Twin Leaf', 'Party Hat', 'Star Clip', 'Bell Collar', 'Moon Pin', 'Scarf', 'Crown'][i] ?? `Charm ${i + 1}`]),
  )
  const emotes = Object.fromEntries([...UNIVERSAL_EMOTE_NAMES.map((name) => [`emote_${name}.png`, title(name)]), ['wave', 'Wave'], ['cheer', 'Cheer'], ['nap', 'Nap']])
  return {
    web: {},
    character: { 1501: 'Knight', 1502: 'Mage', 1503: 'Rogue', 1701: 'Pebble' },
    series: { 1001: 'Meadow', 1002: 'Harbour', 1003: 'Lantern', 1008: 'Pebble Beach' },
    accessory: { ...accessories, 'accessory_901.png': 'Sea Glass Charm' },
    emote: emotes,
  }
}

function freshState() {
  return {
    indexMode: 'ok',
    languages: new Map(DICT_LANGUAGE_KEYS.map((key) => [key, { mode: 'ok', body: defaultDictionary() }])),
    requests: [],
  }
}

export default {
  name: 'assetHost',
  install(ctx) {
    let state = freshState()
    ctx.onReset(() => {
      state = freshState()
    })

    const serverError = () => ({ status: 500, json: ctx.envelope(null, { code: 500, message: 'forced by the stand-in' }) })

    ctx.route('GET', DICT_HOST_PATH, (request) => {
      keepNewest(state.requests, { path: request.path, query: request.query })
      switch (state.indexMode) {
        case 'http-500':
          return serverError()
        case 'bad-shape':
          return { json: ['dict_host', 'is', 'a', 'list'] }
        case 'empty-map':
          return { json: { url: Object.fromEntries(DICT_LANGUAGE_KEYS.map((key) => [key, ' '])) } }
        default:
          return {
            json: { url: Object.fromEntries(DICT_LANGUAGE_KEYS.map((key) => [key, `${ctx.origin()}${DICT_LANGUAGE_PREFIX}${key}.json`])) },
          }
      }
    })

    for (const key of DICT_LANGUAGE_KEYS) {
      ctx.route('GET', `${DICT_LANGUAGE_PREFIX}${key}.json`, (request) => {
        keepNewest(state.requests, { path: request.path, query: request.query })
        const language = state.languages.get(key)
        if (language.mode === 'http-500') return serverError()
        if (language.mode === 'bad-shape') return { json: { words: { setting_title: 'no known member' } } }
        return { json: language.body }
      })
    }

    ctx.control('POST', 'dict-host', ({ body }) => {
      if (!INDEX_MODES.has(body?.mode)) throw new Error(`mode must be one of ${[...INDEX_MODES].join(', ')}`)
      state.indexMode = body.mode
      return { json: { ok: true } }
    })

    ctx.control('POST', 'dict-language', ({ body }) => {
      const language = state.languages.get(body?.lang)
      if (!language) throw new Error(`lang must be one of ${DICT_LANGUAGE_KEYS.join(', ')}`)
      if (body.mode !== undefined) {
        if (!LANGUAGE_MODES.has(body.mode)) throw new Error(`mode must be one of ${[...LANGUAGE_MODES].join(', ')}`)
        language.mode = body.mode
      }
      if (body.body !== undefined) language.body = body.body
      return { json: { ok: true } }
    })

    ctx.control('GET', 'dict-requests', () => ({ json: state.requests }))
  },
}
