import CryptoJS from 'crypto-js'
import { JSEncrypt } from 'jsencrypt'
import { generateKeyPairSync } from 'node:crypto'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { BatchConsumer, batchStorageKey, resolveBatchConfig } from './batchConsumer'
import { AjaxTask } from './ajaxTask'
import { encryptItem } from './encryption'
import { FDAnalytics, librarySettings } from './FDAnalytics'
import { createLogger } from './logger'
import { decodeQuery, installFakeImages, installFakeXhr } from './senders.fake'

const APP_ID = '0123456789abcdef0123456789abcdef'
const quiet = Object.assign(createLogger(), { showLog: false })

beforeEach(() => {
  localStorage.clear()
  librarySettings.arbiter = () => null
})

afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
  vi.useRealTimers()
})

describe('XHR sender', () => {
  it.each([
    [3, 500, 4],
    [0, 500, 1],
    [3, 0, 4],
    [3, 204, 1],
    [3, 304, 1],
  ])('tryCount %d against status %d makes %d POSTs', (tryCount, status, posts) => {
    const requests = installFakeXhr(status)
    const success = vi.fn()
    const failure = vi.fn()
    new AjaxTask({ data: '&data=x', url: 'https://c.example/sync_js', tryCount, success, failure, timeoutMs: 3000, logger: quiet }).run()
    expect(requests).toHaveLength(posts)
    expect(requests[0]).toMatchObject({ method: 'POST', body: '&data=x', headers: { 'Content-type': 'application/x-www-form-urlencoded' } })
    const ok = status === 304 || (status >= 200 && status < 300)
    expect(success).toHaveBeenCalledTimes(ok ? 1 : 0)
    expect(failure).toHaveBeenCalledTimes(ok ? 0 : posts)
  })

  it('a time-out aborts the attempt and counts as a failure', () => {
    vi.useFakeTimers()
    const requests = installFakeXhr()
    const failure = vi.fn()
    new AjaxTask({ data: '', url: 'u', tryCount: 1, failure, timeoutMs: 3000, logger: quiet }).run()
    vi.advanceTimersByTime(3000)
    expect(requests[0]!.aborted).toBe(true)
    expect(requests).toHaveLength(2)
    vi.advanceTimersByTime(3000)
    expect(failure).toHaveBeenCalledTimes(2)
    expect(requests).toHaveLength(2)
  })

  it('a 1xx status is ignored', () => {
    const requests = installFakeXhr()
    const success = vi.fn()
    new AjaxTask({ data: '', url: 'u', success, timeoutMs: 3000, logger: quiet }).run()
    requests[0]!.answer(101)
    expect(success).not.toHaveBeenCalled()
    requests[0]!.answer(200)
    expect(success).toHaveBeenCalledTimes(1)
  })

  it('the "ajax" method posts the query text with the app id and calls back on success', () => {
    const requests = installFakeXhr(200)
    const sdk = new FDAnalytics()
    sdk.init({ appId: APP_ID, xDataAppId: APP_ID, serverUrl: 'https://c.example', send_method: 'ajax', showLog: false })
    const callback = vi.fn()
    sdk.track('posted', {}, undefined, callback)
    expect(requests[0]!.url).toBe('https://c.example/sync_js')
    expect(String(requests[0]!.body)).toMatch(/^&data=.+&ext=crc%3D-?\d+&version=3\.0\.0-alpha\.4&X-Data-Appid=0123/)
    expect(callback).toHaveBeenCalledTimes(1)
  })
})

describe('debug mode and beacon', () => {
  it('debug_only sends the item JSON with device id, app id and dryRun', () => {
    const images = installFakeImages()
    const sdk = new FDAnalytics()
    sdk.init({ appId: APP_ID, serverUrl: 'https://c.example', mode: 'debug_only', showLog: false })
    sdk.track('debugged', { a: 1 })
    const url = new URL(images[0]!.src)
    expect(url.pathname).toBe('/data_debug')
    expect(JSON.parse(url.searchParams.get('data')!)).toMatchObject({ '#event_name': 'debugged' })
    expect(url.searchParams.get('deviceId')).toBe(sdk.getDeviceId())
    expect(url.searchParams.get('appid')).toBe(APP_ID)
    expect(url.searchParams.get('dryRun')).toBe('1')
  })

  it('a beacon posts form data with the base64 record and an item "#uuid"; the callback never runs', () => {
    const sent: Array<{ url: string; body: FormData }> = []
    vi.stubGlobal('navigator', { ...navigator, userAgent: navigator.userAgent, sendBeacon: (url: string, body: FormData) => sent.push({ url, body }) })
    const sdk = new FDAnalytics()
    sdk.init({ appId: APP_ID, xDataAppId: APP_ID, serverUrl: 'https://c.example', showLog: false })
    const callback = vi.fn()
    sdk.trackWithBeacon('leaving', {}, undefined, callback)
    expect(sent[0]!.url).toBe('https://c.example/sync_js')
    expect([...sent[0]!.body.keys()]).toEqual(['data'])
    const { record } = decodeQuery(`data=${encodeURIComponent(String(sent[0]!.body.get('data')))}`)
    expect(Object.keys(record.data[0]!).at(-1)).toBe('#uuid')
    expect(callback).not.toHaveBeenCalled()
  })
})

describe('batch consumer', () => {
  function consumer(batch: object | boolean = true, label?: string) {
    const posts: Array<{ items: number; success(): void; failure(): void; data: string }> = []
    let now = 1_000_000
    const batchConsumer = new BatchConsumer({
      appId: APP_ID,
      persistencePrefix: 'FendralDataJSSDK',
      windowLabel: label,
      batch: batch as boolean,
      dataSendTimeout: 3000,
      logger: quiet,
      now: () => now,
      post: (request) => posts.push({ ...request, items: decodeQuery(request.data).record.data.length }),
    })
    return { batchConsumer, posts, advance: (ms: number) => (now += ms) }
  }
  const item = (n: number) => ({ '#type': 'track', n })

  it.each([
    [true, { size: 6, interval: 6000, maxLimit: 500 }],
    [{ size: 0 }, { size: 1, interval: 6000, maxLimit: 500 }],
    [{ size: 99, interval: 100, maxLimit: 7 }, { size: 30, interval: 100, maxLimit: 7 }],
  ])('settings of %j', (batch, settings) => {
    expect(resolveBatchConfig(batch)).toEqual(settings)
  })

  it('the seventh item sends seven; a queue of 120 leaves as 50, 50 and 20 when each post succeeds', () => {
    const { batchConsumer, posts, advance } = consumer()
    for (let n = 1; n <= 7; n++) batchConsumer.add(item(n))
    expect(posts.map((p) => p.items)).toEqual([7])
    posts[0]!.success()
    expect(batchConsumer.batchList).toHaveLength(0)
    advance(10_000)
    const big = consumer()
    big.batchConsumer.batchList = Array.from({ length: 120 }, (_, n) => item(n))
    big.batchConsumer.flush()
    for (let i = 0; i < 3; i++) big.posts[i]!.success()
    expect(big.posts.map((p) => p.items)).toEqual([50, 50, 20])
    big.batchConsumer.stop()
    batchConsumer.stop()
  })

  it('a send on an empty queue still starts the 3500 ms guard; a failed post keeps the items', () => {
    const { batchConsumer, posts, advance } = consumer()
    batchConsumer.batchSend()
    for (let n = 1; n <= 7; n++) batchConsumer.add(item(n))
    expect(posts).toHaveLength(0)
    advance(3500)
    batchConsumer.add(item(8))
    expect(posts.map((p) => p.items)).toEqual([8])
    posts[0]!.failure()
    batchConsumer.add(item(9))
    expect(posts.map((p) => p.items)).toEqual([8, 9])
    batchConsumer.stop()
  })

  it('holds at most maxLimit items, dropping the oldest', () => {
    const { batchConsumer } = consumer({ size: 30, maxLimit: 500 })
    batchConsumer.dataSendTimeStamp = Number.MAX_SAFE_INTEGER // keep every send back
    for (let n = 0; n < 520; n++) batchConsumer.add(item(n))
    expect(batchConsumer.batchList).toHaveLength(500)
    expect(batchConsumer.batchList[0]).toEqual(item(20))
    batchConsumer.stop()
  })

  it("keeps each window's queue under its own key and restores it at the next start", () => {
    vi.useFakeTimers()
    const main = consumer(true, 'main')
    const panel = consumer(true, 'panel')
    main.batchConsumer.batchInterval()
    panel.batchConsumer.batchInterval()
    main.batchConsumer.add(item(1))
    panel.batchConsumer.add(item(2))
    vi.advanceTimersByTime(500)
    expect(JSON.parse(localStorage.getItem(batchStorageKey(APP_ID, 'main'))!)).toEqual([item(1)])
    expect(JSON.parse(localStorage.getItem(batchStorageKey(APP_ID, 'panel'))!)).toEqual([item(2)])
    main.batchConsumer.stop()
    panel.batchConsumer.stop()
    expect(consumer(true, 'main').batchConsumer.batchList).toEqual([item(1)])
  })

  it('takes over the legacy per-tab items and removes them', () => {
    localStorage.setItem(`FendralDataJSSDKfab_${APP_ID}`, JSON.stringify(['tab_a', 'tab_b']))
    localStorage.setItem('tab_a', JSON.stringify(item(1)))
    localStorage.setItem('tab_b', JSON.stringify(item(2)))
    const { batchConsumer } = consumer()
    expect(batchConsumer.batchList).toEqual([item(1), item(2)])
    expect(localStorage.getItem('tab_a')).toBeNull()
    expect(localStorage.getItem(`FendralDataJSSDKfab_${APP_ID}`)).toBeNull()
  })

  it('batch posts never carry X-Data-Appid while immediate sends of the same configuration do', () => {
    vi.useFakeTimers()
    const requests = installFakeXhr()
    const images = installFakeImages()
    // Without a beacon interface, a beacon event leaves at once by image.
    vi.stubGlobal('navigator', { userAgent: 'test', language: 'en' })
    const sdk = new FDAnalytics()
    sdk.init({ appId: APP_ID, xDataAppId: APP_ID, serverUrl: 'https://c.example', batch: { size: 1 }, showLog: false })
    sdk.track('one')
    sdk.track('two')
    expect(requests).toHaveLength(1)
    expect(String(requests[0]!.body)).not.toContain('X-Data-Appid')
    sdk.trackWithBeacon('immediate')
    sdk.batchConsumer!.stop()
    expect(images).toHaveLength(1)
    expect(images[0]!.src).toContain(`&X-Data-Appid=${APP_ID}`)
  })
})

describe('payload encryption', () => {
  const { publicKey, privateKey } = generateKeyPairSync('rsa', {
    modulusLength: 1024,
    publicKeyEncoding: { type: 'spki', format: 'pem' },
    privateKeyEncoding: { type: 'pkcs1', format: 'pem' },
  })
  const item = { '#type': 'track', properties: { a: 'ü' } }

  it('with both libraries the item becomes {pkv, ekey, payload} that decrypts back', () => {
    const sealed = encryptItem(item, { publicKey, version: 2 }, quiet, { CryptoJS, JSEncrypt })
    expect(Object.keys(sealed)).toEqual(['pkv', 'ekey', 'payload'])
    expect(sealed.pkv).toBe(2)
    const rsa = new JSEncrypt()
    rsa.setPrivateKey(privateKey)
    const key = String(rsa.decrypt(String(sealed.ekey)))
    expect(key).toMatch(/^[a-z0-9]{16}$/)
    const plain = CryptoJS.AES.decrypt(String(sealed.payload), CryptoJS.enc.Utf8.parse(key), {
      mode: CryptoJS.mode.ECB,
      padding: CryptoJS.pad.Pkcs7,
    }).toString(CryptoJS.enc.Utf8)
    expect(JSON.parse(plain)).toEqual(item)
  })

  it.each([
    ['no libraries', {}, { publicKey, version: 1 }],
    ['no key', { CryptoJS, JSEncrypt }, undefined],
    ['a key without version', { CryptoJS, JSEncrypt }, { publicKey, version: '' }],
  ])('%s: the item goes as it is', (_name, globals, secretKey) => {
    expect(encryptItem(item, secretKey as never, quiet, globals)).toBe(item)
  })

  it('a failing encryption warns and sends the item unencrypted', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const logger = Object.assign(createLogger(), { showLog: 'on' })
    expect(encryptItem(item, { publicKey: 'not a key', version: 1 }, logger, { CryptoJS, JSEncrypt })).toBe(item)
    expect(warn).toHaveBeenCalledWith('encryption failed')
  })
})
