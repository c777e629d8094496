import { describe, expect, it } from 'vitest'
import { normalQueryText, withAppIdParameter } from '../../analytics/fendraldata/serialise'
import { standinControl } from './standin'
import { useOwnStandin } from './ownStandin'

// The stand-in's analytics collector: what it accepts, what it refuses, its faults.
const APP_ID = '5f0c1e2d3a4b69788796a5b4c3d2e1f0'
const standin = useOwnStandin()

function item(name = 'probe') {
  return {
    '#type': 'track',
    '#time': '2025-06-01 12:00:00.000',
    '#distinct_id': 'd-1',
    '#event_name': name,
    properties: { '#device_id': 'd-1', '#zone_offset': 0, '#os': 'Linux', '#lib': 'js', total_clicks: '3' },
  }
}

const record = (items: unknown[] = [item()], appId = APP_ID) => ({ data: items, '#app_id': appId, '#flush_time': 1 })
const query = (value: unknown) => withAppIdParameter(normalQueryText(value), APP_ID)
const state = () => standinControl(standin.origin, 'collector') as Promise<{ accepted: Array<{ via: string }>; rejected: number; rejections: string[] }>

describe('collector', () => {
  it('accepts an image request and answers a GIF', async () => {
    const reply = await fetch(`${standin.origin}/sync_js?${query(record())}`)
    expect(reply.headers.get('content-type')).toBe('image/gif')
    expect((await reply.arrayBuffer()).byteLength).toBeGreaterThan(0)
    expect(await state()).toMatchObject({ accepted: [{ via: 'image', item: item() }], rejected: 0 })
  })

  it('accepts form posts (batches too) and beacon form data', async () => {
    const form = { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' } }
    await fetch(`${standin.origin}/sync_js`, { ...form, body: query(record([item('a'), item('b')])) })
    const beacon = new FormData()
    beacon.append('data', Buffer.from(JSON.stringify(record())).toString('base64'))
    await fetch(`${standin.origin}/sync_js`, { method: 'POST', body: beacon })
    expect((await state()).accepted.map((a) => a.via)).toEqual(['xhr', 'xhr', 'beacon'])
  })

  it.each([
    ['a wrong crc', () => query(record()).replace(/crc%3D(-?)\d/, 'crc%3D$19'), 'crc mismatch'],
    ['another app id', () => query(record([item()], 'ffffffffffffffffffffffffffffffff')), 'unknown app id'],
    ['record keys out of order', () => query({ '#app_id': APP_ID, data: [item()], '#flush_time': 1 }), 'record keys #app_id,data,#flush_time'],
    ['properties not led by the device id', () => query(record([{ ...item(), properties: { '#zone_offset': 0, '#device_id': 'd' } }])), 'properties must begin with #device_id, #zone_offset'],
    ['presets out of order', () => query(record([{ ...item(), properties: { '#device_id': 'd', '#zone_offset': 0, '#lib': 'js', '#os': 'x' } }])), 'preset properties out of order'],
    ['item keys out of order', () => query(record([{ '#time': '2025-06-01 12:00:00.000', '#type': 'track', '#distinct_id': 'd', properties: {} }])), 'item keys out of order: #time,#type,#distinct_id,properties'],
  ])('refuses %s and counts it', async (_name, text, reason) => {
    const reply = await fetch(`${standin.origin}/sync_js?${text()}`)
    expect(reply.status).toBe(400)
    expect(await state()).toMatchObject({ accepted: [], rejected: 1, rejections: [reason] })
  })

  it('accepts debug items at /data_debug', async () => {
    const text = `&data=${encodeURIComponent(JSON.stringify(item()))}&source=client&deviceId=d-1&appid=${APP_ID}&version=3.0.0-alpha.4&dryRun=1`
    await fetch(`${standin.origin}/data_debug?${text}`)
    expect((await state()).accepted).toMatchObject([{ via: 'debug', dryRun: true }])
  })

  it('faults: a status refuses without recording, latency delays, {} clears', async () => {
    await standinControl(standin.origin, 'collector/fault', { status: 503 })
    expect((await fetch(`${standin.origin}/sync_js?${query(record())}`)).status).toBe(503)
    await standinControl(standin.origin, 'collector/fault', { latencyMs: 300 })
    const started = Date.now()
    await fetch(`${standin.origin}/sync_js?${query(record())}`)
    expect(Date.now() - started).toBeGreaterThanOrEqual(250)
    await standinControl(standin.origin, 'collector/fault', {})
    await fetch(`${standin.origin}/sync_js?${query(record())}`)
    expect(await state()).toMatchObject({ rejected: 0 })
    expect((await state()).accepted).toHaveLength(2)
  })

  it('keeps the newest 5000 items and refusal reasons, and counts every refusal', async () => {
    const form = { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' } }
    // Batches of 50 items (a record's most), one after another: the items arrive in order.
    for (let from = 0; from < 5005; from += 50) {
      const items = Array.from({ length: Math.min(50, 5005 - from) }, (_, i) => item(`e${from + i}`))
      expect((await fetch(`${standin.origin}/sync_js`, { ...form, body: query(record(items)) })).status).toBe(200)
    }
    const names = (await state()).accepted.map((a) => (a as unknown as { item: { '#event_name': string } }).item['#event_name'])
    expect(names).toHaveLength(5000)
    expect([names[0], names.at(-1)]).toEqual(['e5', 'e5004'])

    const refuse = (n: number) => fetch(`${standin.origin}/sync_js?${query(record([{ ...item(), '#type': `t${n}` }]))}`)
    for (let n = 0; n < 10; n++) expect((await refuse(n)).status).toBe(400)
    for (let n = 10; n < 5005; n += 50) await Promise.all(Array.from({ length: Math.min(50, 5005 - n) }, (_, k) => refuse(n + k)))
    const after = await state()
    expect(after.rejected).toBe(5005)
    expect(after.rejections).toHaveLength(5000)
    expect(after.rejections.slice(0, 5)).toEqual(['unknown type t5', 'unknown type t6', 'unknown type t7', 'unknown type t8', 'unknown type t9'])
    expect(after.accepted).toHaveLength(5000)
  })

  it('a silent collector never answers', async () => {
    await standinControl(standin.origin, 'collector/fault', { silent: true })
    const outcome = await Promise.race([
      fetch(`${standin.origin}/sync_js?${query(record())}`).then(() => 'answered'),
      new Promise((resolve) => setTimeout(() => resolve('silent'), 500)),
    ])
    expect(outcome).toBe('silent')
  })
})
