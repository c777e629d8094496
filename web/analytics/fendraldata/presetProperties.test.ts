import { describe, expect, it } from 'vitest'
import { detectBrowser, detectOs, presetProperties, queryParameter, utmText, PRESET_KEYS } from './presetProperties'

const CHROME_EDG =
  'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/102.0.5005.61 Safari/537.36 Edg/102.0.1245.30'
const QT_WEBENGINE =
  'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36'

describe('detectOs', () => {
  it.each([
    [CHROME_EDG, 'Windows'],
    ['Mozilla/5.0 (Windows Phone 10.0; Android 6.0.1)', 'Windows Phone'],
    ['Mozilla/5.0 (compatible; WPDesktop) windows', 'Windows Phone'],
    ['Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X)', 'iOS'],
    ['Mozilla/5.0 (Linux; Android 13; Pixel 7)', 'Android'],
    ['Mozilla/5.0 (BB10; Touch)', 'BlackBerry'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 13_0)', 'Mac OS X'],
    [QT_WEBENGINE, 'Linux'],
    ['Mozilla/5.0 (X11; CrOS x86_64 14541.0.0)', 'Chrome OS'],
    ['Mozilla/5.0 (Phone; OpenHarmony 4.0)', 'HarmonyOS OS'],
    ['curl/8.0', ''],
  ])('%s → %j', (ua, os) => {
    expect(detectOs(ua)).toBe(os)
  })
})

describe('detectBrowser', () => {
  it.each([
    [CHROME_EDG, 'chrome', '102.0.5005.61'],
    [QT_WEBENGINE, 'chrome', '102.0.5005.177'],
    ['Mozilla/5.0 (Linux; Android 10) EdgA/100.0.1185.50 Chrome/100', 'edge', '100.0.1185.50'],
    ['Mozilla/5.0 (Windows NT 10.0) Chrome/70 Safari/537.36 Edge/18.17763', 'edge', '18.17763'],
    ['Mozilla/5.0 (iPhone) CriOS/101.0.4951.44 Mobile Safari/604.1', 'chrome', '101.0.4951.44'],
    ['Mozilla/5.0 (iPhone) FxiOS/40.0_beta Mobile Safari', 'firefox', '40.0_beta'],
    ['Mozilla/5.0 (Windows NT 6.1) SE 2.X MetaSr 1.0', 'sogou', '1.0'],
    ['Mozilla/5.0 (Linux) MicroMessenger/8.0.2', 'micromessenger', '8.0.2'],
    ['Mozilla/5.0 (Linux) MQQBrowser/6.2 Chrome/57', 'qq', '6.2'],
    ['Mozilla/5.0 (X11; Linux) Gecko/20100101 Firefox/115.0', 'firefox', '115.0'],
    ['Mozilla/5.0 (Windows) Chrome/90 Safari/537.36 OPR/76.0.4017.94', 'opera', '76.0.4017.94'],
    ['Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 Version/16.1 Safari/605.1.15', 'safari', '16.1'],
    ['Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko', 'ie', '11'],
    ['Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1)', 'ie', '8.0'],
    ['Mozilla/5.0 (Linux) UCBrowser/13.4.0.1306', 'uc', '13.4.0.1306'],
    ['Mozilla/5.0 (Linux) Chrome', 'chrome', ''],
  ])('%s → %s %j', (ua, type, version) => {
    expect(detectBrowser(ua)).toEqual({ type, version })
  })

  it('no marker: empty type and no version key', () => {
    expect(detectBrowser('curl/8.0')).toEqual({ type: '' })
    const preset = presetProperties({ userAgent: 'curl/8.0', language: 'en', screenWidth: 1, screenHeight: 2, href: 'app://localhost/' })
    expect(preset['#browser']).toBe('')
    expect('#browser_version' in preset).toBe(false)
  })
})

describe('utm and query parameters', () => {
  it.each([
    ['app://localhost/index.html#/', '{}'],
    ['https://x.example/?utm_source=a%20b', '{"utm_source":"a b"}'],
    ['https://x.example/?utm_term=t&utm_source=s&utm_medium=&x=1#h', '{"utm_source":"s","utm_term":"t"}'],
    ['https://x.example/?xutm_source=no', '{}'],
    ['https://x.example/?a=1&utm_campaign=c#utm_content=hash', '{"utm_campaign":"c"}'],
    ['https://x.example/?utm_source=%E0%A4%A', '{"utm_source":"%E0%A4%A"}'],
  ])('%s → %s', (href, utm) => {
    expect(utmText(href)).toBe(utm)
  })

  it('takes the first occurrence after "?" or "&"', () => {
    expect(queryParameter('https://x/?q=1&q=2', 'q')).toBe('1')
  })
})

describe('presetProperties', () => {
  const env = { userAgent: QT_WEBENGINE, language: 'en-US', screenWidth: 1920, screenHeight: 1080, href: 'app://localhost/#/' }

  it('lists the ten keys in table order with the values of the page', () => {
    const preset = presetProperties(env)
    expect(Object.keys(preset)).toEqual([...PRESET_KEYS])
    expect(preset).toMatchObject({
      '#os': 'Linux',
      '#lib_version': '3.0.0-alpha.4',
      '#lib': 'js',
      '#screen_height': 1080,
      '#screen_width': 1920,
      '#browser': 'chrome',
      '#system_language': 'en-US',
      '#ua': QT_WEBENGINE.toLowerCase(),
      '#utm': '{}',
    })
  })

  it('leaves out disabled keys and writes "Value exception" for a language or user agent that is no text', () => {
    const preset = presetProperties({ ...env, language: 7, userAgent: undefined }, ['#utm', '#lib'])
    expect(Object.keys(preset)).not.toContain('#utm')
    expect(Object.keys(preset)).not.toContain('#lib')
    expect(preset['#system_language']).toBe('Value exception')
    expect(preset['#ua']).toBe('Value exception')
  })
})
