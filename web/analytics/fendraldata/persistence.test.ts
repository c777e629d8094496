import { describe, expect, it, vi } from 'vitest'
import { ID_FORM, STORE, lastItem, started, useFreshPage } from './instance.fake'
import { installMemoryStorage } from './senders.fake'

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
