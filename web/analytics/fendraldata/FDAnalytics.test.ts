import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { APP_ID, ID_FORM, STORE, freshPage, lastSentItem, restoreGlobals, sentRecords as recordsOf, started } from './fakeInstance'
import { librarySettings } from './librarySettings'
import { PRESET_KEYS } from './presetProperties'
import { decodeQuery, installMemoryStorage, type FakeImage } from './testSupport'

let images: FakeImage[]
beforeEach(() => (images = freshPage()))
afterEach(restoreGlobals)
const sentRecords = () => recordsOf(images)
const lastItem = () => lastSentItem(images)

describe('identity and persistence', () => {
  it('a first start makes one id for both fields and keeps the page-hide timer; a second start reuses them', () => {
    const first = started()
    const stored = JSON.parse(localStorage.getItem(STORE)!)
    expect(first.getDeviceId()).toMatch(ID_FORM)
    expect(stored.device_id).toBe(first.getDeviceId())
    expect(stored.distinct_id).toBe(first.getDeviceId())
    expect(Object.keys(stored.event_timers)).toEqual(['fa_page_hide'])
    const second = started()
    expect(second.getDeviceId()).toBe(first.getDeviceId())
    expect(second.getDistinctId()).toBe(first.getDistinctId())
  })

  it.each([
    ['a legacy record is adopted', {}, 'legacy-device'],
    ['useLegacyConfig false ignores it', { useLegacyConfig: false }, null],
    ['a named legacy key is read', { legacyStorageKey: 'old_key' }, 'named-legacy'],
  ])('%s', (_name, config, expected) => {
    localStorage.setItem('fdjs_sdk_cross', JSON.stringify({ device_id: 'legacy-device' }))
    localStorage.setItem('old_key', JSON.stringify({ device_id: 'named-legacy' }))
    const sdk = started(config)
    if (expected) {
      expect(sdk.getDeviceId()).toBe(expected)
      expect(sdk.getDistinctId()).toBe(expected)
    } else expect(sdk.getDeviceId()).toMatch(ID_FORM)
  })

  it('a damaged record is ignored and new ids are made', () => {
    localStorage.setItem(STORE, '{"device_id":"old"')
    expect(started().getDeviceId()).toMatch(ID_FORM)
  })

  it('a record with a device id but no distinct id keeps the device id and warns', () => {
    localStorage.setItem(STORE, JSON.stringify({ device_id: 'kept' }))
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const sdk = started({ showLog: 'on' })
    expect(sdk.getDeviceId()).toBe('kept')
    expect(sdk.getDistinctId()).not.toBe('kept')
    expect(warn.mock.calls.flat().join(' ')).toContain("Current device_id is kept, it couldn't been set to:")
  })

  it('storage that starts throwing keeps the state in memory and prints the error', () => {
    const memory = installMemoryStorage()
    const sdk = started()
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    memory.failWrites = true
    sdk.setSuperProperties({ kept: 1 })
    expect(sdk.getSuperProperties()).toEqual({ kept: 1 })
    expect(error).toHaveBeenCalledWith('localStorage error: Error: quota')
    sdk.track('still_sent')
    expect(lastItem().properties.kept).toBe(1)
  })

  it('storage that refuses from the start: a cookie holds the record', () => {
    installMemoryStorage().failWrites = true
    const sdk = started()
    expect(sdk.persistence?.medium).toBe('cookie')
    expect(decodeURIComponent(document.cookie)).toContain(sdk.getDeviceId())
  })

  it('a record in a cookie of the storage name moves to local storage once', () => {
    document.cookie = `${STORE}=${encodeURIComponent(JSON.stringify({ device_id: 'c1', distinct_id: 'd1' }))}; path=/`
    const sdk = started()
    expect(sdk.getDeviceId()).toBe('c1')
    expect(sdk.getDistinctId()).toBe('d1')
    expect(JSON.parse(localStorage.getItem(STORE)!).device_id).toBe('c1')
    expect(document.cookie).not.toContain(`${STORE}=`)
  })

  it('persistence off: nothing is written', () => {
    started({ persistenceEnabled: false })
    expect(localStorage.getItem(STORE)).toBeNull()
  })

  it.each([
    [{ crossSubDomain: false }, 'FendralDataJSSDK_root'],
    [{ persistencePrefix: '', cookiePrefix: 'CK' }, 'CK_cross'],
  ])('storage name of %j is %s', (config, name) => {
    started(config)
    expect(localStorage.getItem(name)).not.toBeNull()
  })
})

describe('one device id for pages that start together', () => {
  it('each page proposes an id; the first proposal wins, and events wait for it', async () => {
    const claims: string[] = []
    let release: () => void = () => {}
    const gate = new Promise<void>((resolve) => (release = resolve))
    librarySettings.arbiter = () => ({
      async claim(_name, candidate) {
        claims.push(candidate)
        await gate
        return claims[0]!
      },
    })
    const pages = [started(), started(), started()]
    for (const page of pages) page.track('early_event')
    expect(images).toHaveLength(0)
    expect(localStorage.getItem(STORE)).toBeNull()
    release()
    await vi.waitFor(() => expect(images).toHaveLength(3))
    const ids = new Set(sentRecords().map(({ record }) => (record.data[0] as { properties: { '#device_id': string } }).properties['#device_id']))
    expect([...ids]).toEqual([claims[0]])
    for (const page of pages) expect(page.getDeviceId()).toBe(claims[0])
    expect(JSON.parse(localStorage.getItem(STORE)!).device_id).toBe(claims[0])
  })

  it('an arbiter that fails leaves the page its own id', async () => {
    librarySettings.arbiter = () => ({ claim: () => Promise.reject(new Error('no database')) })
    const sdk = started()
    await vi.waitFor(() => expect(sdk.getDeviceId()).toMatch(ID_FORM))
  })
})

describe('track and the record', () => {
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

  it('update, overwrite and first events carry their ids; user records only their own properties', () => {
    const sdk = started()
    sdk.trackUpdate({ eventName: 'upd', eventId: 'e1', properties: { a: 1 } })
    expect(lastItem()['#type']).toBe('track_update')
    expect(lastItem()['#event_id']).toBe('e1')
    sdk.trackOverwrite({ eventName: 'ovr', eventId: 'e2' })
    expect(lastItem()['#type']).toBe('track_overwrite')
    sdk.trackFirst({ eventName: 'first' })
    expect(lastItem()['#first_check_id']).toBe(sdk.getDeviceId())
    sdk.userSet({ level: 3 })
    expect(lastItem()).toMatchObject({ '#type': 'user_set', properties: { level: 3 } })
    expect(Object.keys(lastItem())).toEqual(['#type', '#time', '#distinct_id', 'properties'])
    sdk.userUnset('level')
    expect(lastItem().properties).toEqual({ level: 0 })
    sdk.userAdd('coins')
    expect(lastItem().properties).toEqual({ coins: 1 })
    sdk.userDel()
    expect(lastItem()).toMatchObject({ '#type': 'user_del', properties: {} })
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

  it.each([
    ['an event name of 51 characters', 'e'.repeat(51), {}],
    ['a property key "#device_id"', 'ok_name', { '#device_id': 'x' }],
  ])('non-strict: %s warns and is sent; strict: not sent', (_name, eventName, properties) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    started({ showLog: 'on' }).track(eventName, properties)
    expect(images).toHaveLength(1)
    expect(warn).toHaveBeenCalled()
    started({ strict: true }).track(eventName, properties)
    expect(images).toHaveLength(1)
  })

  it('a name in disableEventList sends and prints nothing', () => {
    const spies = [vi.spyOn(console, 'log'), vi.spyOn(console, 'warn'), vi.spyOn(console, 'error')]
    const sdk = started({ disableEventList: ['muted'], showLog: 'on' })
    for (const spy of spies) spy.mockClear()
    sdk.track('muted')
    expect(images).toHaveLength(0)
    for (const spy of spies) expect(spy).not.toHaveBeenCalled()
  })

  it('flush without a batch consumer sends nothing', () => {
    const sdk = started()
    sdk.flush()
    expect(images).toHaveLength(0)
  })
})

describe('image sender', () => {
  it('completes once: at the time-out when no answer comes, a later load calls nothing', () => {
    vi.useFakeTimers()
    const callback = vi.fn()
    started().track('silent', {}, undefined, callback)
    vi.advanceTimersByTime(2999)
    expect(callback).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    expect(callback).toHaveBeenCalledTimes(1)
    images[0]!.onload?.()
    images[0]!.onerror?.()
    expect(callback).toHaveBeenCalledTimes(1)
  })

  it.each(['onload', 'onerror', 'onabort'] as const)('completes at %s, and the timer then does nothing', (handler) => {
    vi.useFakeTimers()
    const callback = vi.fn()
    started({ imgUseCrossorigin: true }).track('answered', {}, undefined, callback)
    expect(images[0]!.crossOrigin).toBe('anonymous')
    images[0]![handler]?.()
    vi.advanceTimersByTime(5000)
    expect(callback).toHaveBeenCalledTimes(1)
  })
})
