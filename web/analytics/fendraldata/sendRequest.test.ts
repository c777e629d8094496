import { expect, it, vi } from 'vitest'
import { APP_ID, STORE, images, lastItem, started, useFreshPage } from './instance.fake'
import { PRESET_KEYS } from './presetProperties'
import { decodeQuery } from './senders.fake'

useFreshPage()

it('sends one image request with the record in its fixed key order', () => {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (X11; Linux x86_64) Chrome/102.0.5005.177 Safari/537.36')
  const sdk = started({ xDataAppId: APP_ID })
  sdk.setSuperProperties({ event_id: '20028', event_name: 'oru' })
  sdk.track('heartbeat', { event_name: 'mine', '#device_id': 'own', total_clicks: '3' })
  expect(images).toHaveLength(1)
  const src = images[0]!.src
  expect(src.startsWith('https://collector.example/sync_js?&data=')).toBe(true)
  expect(src).toMatch(/&ext=crc%3D-?\d+&version=3\.0\.0-alpha\.4&X-Data-Appid=[0-9a-f]{32}$/)
  const { record } = decodeQuery(src)
  expect(Object.keys(record)).toEqual(['data', '#app_id', '#flush_time'])
  expect(record['#app_id']).toBe(APP_ID)
  const item = record.data[0] as Record<string, unknown> & { properties: Record<string, unknown> }
  expect(Object.keys(item)).toEqual(['#type', '#time', '#distinct_id', '#event_name', 'properties'])
  expect(item['#time']).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$/)
  expect(Object.keys(item.properties)).toEqual(['#device_id', '#zone_offset', ...PRESET_KEYS, 'event_id', 'event_name', 'total_clicks'])
  // Own values win, in the earlier key's place.
  expect(item.properties['#device_id']).toBe('own')
  expect(item.properties.event_name).toBe('mine')
})

it('a timer started 30 hours earlier gives #duration 86400 and is used up', () => {
  const sdk = started()
  const state = sdk.persistence!.state
  state.event_timers = { ...state.event_timers, long_one: Date.now() - 30 * 3_600_000, short_one: Date.now() - 1234 }
  sdk.track('long_one')
  expect(lastItem().properties['#duration']).toBe(86400)
  sdk.track('short_one')
  expect(lastItem().properties['#duration']).toBeCloseTo(1.234, 1)
  expect(JSON.parse(localStorage.getItem(STORE)!).event_timers).not.toHaveProperty('long_one')
})

it('a date nested in an array of the properties is sent as date text', () => {
  started().track('dated', { list: [new Date(2024, 0, 2, 3, 4, 5, 6)] })
  expect(lastItem().properties.list).toEqual(['2024-01-02 03:04:05.006'])
})

it('with zoneOffset 0, #zone_offset is 0 and #time is UTC wall time', () => {
  started({ zoneOffset: 0 }).track('utc', {}, new Date(Date.UTC(2025, 0, 1, 12, 0, 0, 5)))
  expect(lastItem()['#time']).toBe('2025-01-01 12:00:00.005')
  expect(lastItem().properties['#zone_offset']).toBe(0)
})

it('flush without a batch consumer sends nothing', () => {
  const sdk = started()
  sdk.flush()
  expect(images).toHaveLength(0)
})
