import { describe, expect, it } from 'vitest'
import { base64Encode, collectorBase, hashCode, normalQueryText, requestAddress, withAppIdParameter } from './serialise'

describe('hashCode', () => {
  it.each([
    ['', 0],
    ['abc', 96354],
    ['YWJj', 2737406],
    // Wraps to a signed 32-bit value.
    ['the collector wants a signed hash', hashOf('the collector wants a signed hash')],
  ])('%j gives %d', (text, hash) => {
    expect(hashCode(text)).toBe(hash)
  })

  it('a negative hash is sent as crc%3D, a minus sign and its digits', () => {
    const record = [...Array(2000).keys()].map((n) => ({ event: `n${n}` })).find((r) => hashOf(base64Encode(JSON.stringify(r))) < 0)!
    expect(record).toBeDefined()
    const hash = hashOf(base64Encode(JSON.stringify(record)))
    expect(normalQueryText(record)).toContain(`&ext=crc%3D-${-hash}&`)
  })
})

function hashOf(text: string): number {
  // Independent reference: arbitrary-precision arithmetic, then the low 32 bits as signed.
  let h = 0n
  for (const c of text) h = (h * 31n + BigInt(c.charCodeAt(0))) & 0xffffffffn
  return Number(BigInt.asIntN(32, h))
}

describe('base64Encode', () => {
  it.each([
    ['abc', 'YWJj'],
    ['', ''],
    ['ü€😀', Buffer.from('ü€😀', 'utf8').toString('base64')],
    ['\u00ff\u00fe', Buffer.from('\u00ff\u00fe', 'utf8').toString('base64')],
  ])('encodes %j as UTF-8 base64', (text, expected) => {
    expect(base64Encode(text)).toBe(expected)
  })
})

describe('normalQueryText', () => {
  it('encodes "+", "/" and "=" of the base64 text and hashes the text before encoding', () => {
    const record = { s: '>>>?' } // {"s":">>>?"} has "+" and "/" in base64 and padding
    const data = Buffer.from(JSON.stringify(record)).toString('base64')
    expect(data).toMatch(/[+/=]/)
    const query = normalQueryText(record)
    expect(query).toBe(
      `&data=${data.replace(/\+/g, '%2B').replace(/\//g, '%2F').replace(/=/g, '%3D')}&ext=crc%3D${hashOf(data)}&version=3.0.0-alpha.4`,
    )
  })

  it('appends the app id unencoded, only when one is configured', () => {
    expect(withAppIdParameter('&data=x', 'ab12')).toBe('&data=x&X-Data-Appid=ab12')
    expect(withAppIdParameter('&data=x', undefined)).toBe('&data=x')
    expect(withAppIdParameter('&data=x', '')).toBe('&data=x')
  })
})

describe('collectorBase', () => {
  it.each([
    ['https://Collector.Example.COM:8443/some/path?q=1#f', 'https://collector.example.com:8443'],
    ['https://collector.example.com/', 'https://collector.example.com'],
    ['http://user:pw@127.0.0.1:47310/collector/', 'http://127.0.0.1:47310'],
    [' https://a.example.com / x ', 'https://a.example.com'],
    ['//cdn.example.com/path', 'app://cdn.example.com'],
    ['HTTPS://[::1]:9/x', 'https://[::1]:9'],
  ])('%j gives %j', (url, base) => {
    expect(collectorBase(url, 'app://localhost/index.html')).toBe(base)
  })
})

describe('requestAddress', () => {
  it('puts "?" directly before the first ampersand unless the endpoint has one', () => {
    expect(requestAddress('https://c.example/sync_js', '&data=a')).toBe('https://c.example/sync_js?&data=a')
    expect(requestAddress('https://c.example/sync_js?x=1', '&data=a')).toBe('https://c.example/sync_js?x=1&data=a')
  })
})
