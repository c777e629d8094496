// The analytics collector, at the stand-in's root (the pages' collector base
// drops every path): GET /sync_js (image requests, answered with a 1×1 GIF),
// POST /sync_js (XHR, form-encoded, single records and batches), beacon form
// data, and /data_debug. Each record is decoded and checked (crc, app id, key
// order); accepted event items are kept, rejected requests counted.
// Controls:
//   GET    /__standin/collector          {accepted: [{item, via, at}], rejected, rejections: [reason]}
//                                         the newest 5000 items and reasons; rejected counts every refusal
//   DELETE /__standin/collector          forgets both
//   POST   /__standin/collector/app-id   {appId}   the project id it accepts
//   POST   /__standin/collector/fault    {status?, latencyMs?, silent?}   {} clears it

import { keepNewest } from '../logs.mjs'

export const DEFAULT_COLLECTOR_APP_ID = '5f0c1e2d3a4b69788796a5b4c3d2e1f0'
export const LIB_VERSION = '3.0.0-alpha.4'

// A transparent 1×1 GIF.
const PIXEL = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64')

const RECORD_KEYS = ['data', '#app_id', '#flush_time']
const ITEM_KEYS = ['#type', '#time', '#distinct_id', '#account_id', '#event_name', '#event_id', '#first_check_id', 'properties', '#uuid']
const REQUIRED_ITEM_KEYS = ['#type', '#time', '#distinct_id', 'properties']
const EVENT_TYPES = ['track', 'track_update', 'track_overwrite']
const USER_TYPES = ['user_set', 'user_setOnce', 'user_unset', 'user_add', 'user_append', 'user_uniq_append', 'user_del']
const PRESET_KEYS = ['#os', '#lib_version', '#lib', '#screen_height', '#screen_width', '#browser', '#browser_version', '#system_language', '#ua', '#utm']
const TIME_TEXT = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}$/

/** The library's hash: h × 31 + code unit, signed 32-bit. */
export function hashCode(text) {
  let h = 0
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0
  return h
}

function isOrderedSubsequence(keys, order) {
  let last = -1
  for (const key of keys) {
    const index = order.indexOf(key)
    if (index === -1 || index <= last) return false
    last = index
  }
  return true
}

/** Why an event item is refused, or null. */
export function itemProblem(item) {
  if (typeof item !== 'object' || item === null || Array.isArray(item)) return 'item is not an object'
  const keys = Object.keys(item)
  if (!isOrderedSubsequence(keys, ITEM_KEYS)) return `item keys out of order: ${keys.join(',')}`
  for (const key of REQUIRED_ITEM_KEYS) if (!keys.includes(key)) return `item lacks ${key}`
  if (![...EVENT_TYPES, ...USER_TYPES].includes(item['#type'])) return `unknown type ${item['#type']}`
  if (typeof item['#time'] !== 'string' || !TIME_TEXT.test(item['#time'])) return 'bad #time'
  if (typeof item['#distinct_id'] !== 'string' || item['#distinct_id'] === '') return 'bad #distinct_id'
  const properties = item.properties
  if (typeof properties !== 'object' || properties === null || Array.isArray(properties)) return 'properties is not an object'
  if (!EVENT_TYPES.includes(item['#type'])) return null
  if (typeof item['#event_name'] !== 'string' || item['#event_name'] === '') return 'event without a name'
  const names = Object.keys(properties)
  if (names[0] !== '#device_id' || names[1] !== '#zone_offset') return 'properties must begin with #device_id, #zone_offset'
  const presets = names.slice(2).filter((key) => PRESET_KEYS.includes(key))
  const leading = names.slice(2, 2 + presets.length)
  if (leading.join(',') !== presets.join(',') || !isOrderedSubsequence(presets, PRESET_KEYS)) return 'preset properties out of order'
  return null
}

/** Checks a normal-mode payload: base64 record text and its crc. */
export function decodeRecord(data, ext, appId) {
  if (typeof data !== 'string' || data === '') return { problem: 'no data' }
  const crc = /^crc=(-?\d+)$/.exec(ext ?? '')
  if (ext !== undefined && !crc) return { problem: 'bad ext' }
  if (crc && Number(crc[1]) !== hashCode(data)) return { problem: 'crc mismatch' }
  let record
  try {
    record = JSON.parse(Buffer.from(data, 'base64').toString('utf8'))
  } catch {
    return { problem: 'data is not base64 JSON' }
  }
  if (Buffer.from(JSON.stringify(record), 'utf8').toString('base64') !== data) return { problem: 'data is not compact JSON in base64' }
  const keys = Object.keys(record ?? {})
  if (keys.join(',') !== RECORD_KEYS.join(',')) return { problem: `record keys ${keys.join(',')}` }
  if (record['#app_id'] !== appId) return { problem: 'unknown app id' }
  if (!Array.isArray(record.data) || record.data.length === 0 || record.data.length > 50) return { problem: 'data must hold 1 to 50 items' }
  if (typeof record['#flush_time'] !== 'number') return { problem: 'bad #flush_time' }
  for (const item of record.data) {
    const problem = itemProblem(item)
    if (problem) return { problem }
  }
  return { items: record.data }
}

function formFields(text) {
  return Object.fromEntries(new URLSearchParams(typeof text === 'string' ? text : ''))
}

/** The fields of a multipart/form-data body (text fields only). */
export function multipartFields(body, contentType) {
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType ?? '')
  if (!boundary || typeof body !== 'string') return {}
  const fields = {}
  for (const part of body.split(`--${boundary[1] ?? boundary[2]}`)) {
    const split = part.indexOf('\r\n\r\n')
    if (split === -1) continue
    const name = /name="([^"]*)"/.exec(part.slice(0, split))
    if (name) fields[name[1]] = part.slice(split + 4).replace(/\r\n$/, '')
  }
  return fields
}

export default {
  name: 'collector',
  install(ctx) {
    let appId = DEFAULT_COLLECTOR_APP_ID
    let accepted = []
    let rejections = []
    let rejected = 0
    let fault = {}
    ctx.onReset(() => {
      appId = DEFAULT_COLLECTOR_APP_ID
      accepted = []
      rejections = []
      rejected = 0
      fault = {}
    })

    const reject = (reason) => {
      keepNewest(rejections, reason)
      rejected += 1
      return { status: 400, json: { ok: false, reason } }
    }

    const answer = (method) => (method === 'GET' ? { status: 200, body: PIXEL, contentType: 'image/gif' } : { json: { code: 0 } })

    const withFault = async (method, work) => {
      if (fault.latencyMs > 0) await new Promise((resolve) => setTimeout(resolve, fault.latencyMs))
      if (fault.silent) return new Promise(() => {})
      if (fault.status) return { status: fault.status, json: { code: fault.status } }
      return work()
    }

    const fields = ({ method, query, body, headers }) => {
      if (method === 'GET') return query
      const type = headers['content-type'] ?? ''
      if (type.startsWith('multipart/form-data')) return multipartFields(body, type)
      return formFields(body)
    }

    const sync = (request) =>
      withFault(request.method, () => {
        const given = fields(request)
        const isBeacon = (request.headers['content-type'] ?? '').startsWith('multipart/form-data')
        if (!isBeacon && given.version !== LIB_VERSION) return reject('bad version')
        if (given['X-Data-Appid'] !== undefined && given['X-Data-Appid'] !== appId) return reject('bad X-Data-Appid')
        if (!isBeacon && given.ext === undefined) return reject('no ext')
        const { problem, items } = decodeRecord(given.data, given.ext, appId)
        if (problem) return reject(problem)
        const via = request.method === 'GET' ? 'image' : isBeacon ? 'beacon' : 'xhr'
        for (const item of items) keepNewest(accepted, { item, via, at: Date.now() })
        return answer(request.method)
      })

    const debug = (request) =>
      withFault(request.method, () => {
        const given = fields(request)
        if (given.appid !== appId) return reject('unknown app id')
        let item
        try {
          item = JSON.parse(given.data ?? '')
        } catch {
          return reject('debug data is not JSON')
        }
        const problem = itemProblem(item)
        if (problem) return reject(problem)
        keepNewest(accepted, { item, via: 'debug', at: Date.now(), dryRun: given.dryRun === '1' })
        return request.method === 'GET' ? answer('GET') : { json: { errorLevel: 0 } }
      })

    ctx.route('GET', '/sync_js', sync)
    ctx.route('POST', '/sync_js', sync)
    ctx.route('GET', '/data_debug', debug)
    ctx.route('POST', '/data_debug', debug)

    ctx.control('GET', 'collector', () => ({ json: { accepted, rejected, rejections } }))
    ctx.control('DELETE', 'collector', () => {
      accepted = []
      rejections = []
      rejected = 0
      return { json: { ok: true } }
    })
    ctx.control('POST', 'collector/app-id', ({ body }) => {
      if (typeof body?.appId !== 'string' || body.appId === '') throw new Error('appId must be a text')
      appId = body.appId
      return { json: { ok: true } }
    })
    ctx.control('POST', 'collector/fault', ({ body }) => {
      const next = {}
      if (body?.status !== undefined) {
        if (!Number.isInteger(body.status) || body.status < 200 || body.status > 599) throw new Error('status must be 200..599')
        next.status = body.status
      }
      if (body?.latencyMs !== undefined) {
        if (typeof body.latencyMs !== 'number' || body.latencyMs < 0 || body.latencyMs > 600_000) throw new Error('latencyMs must be 0..600000')
        next.latencyMs = body.latencyMs
      }
      if (body?.silent !== undefined) next.silent = body.silent === true
      fault = next
      return { json: { ok: true } }
    })
  },
}
