import { describe, expect, it, vi } from 'vitest'
import { ID_FORM, STORE, images, lastItem, sentRecords, started, useFreshPage } from './fakeInstance'
import { librarySettings } from './librarySettings'
import { installMemoryStorage } from './testSupport'

useFreshPage()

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
