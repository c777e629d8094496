import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest'
import type { NetworkStatus } from './networkMonitor'
import { assetNameDictionaries, type AssetNameDictionaries } from '../shell/assetNames'
import { createAppI18n } from '../shell/i18n'
import { isRawMessageKey } from '../shell/messages'
import {
  DICTIONARY_ASSETS_HOST_STORAGE_KEY,
  createRemoteDictionaryLoader,
  dictionaryRetryDelay,
  type RemoteDictionaryDeps,
} from './remoteDictionary'

const HOST = 'https://assets.example'
const INDEX = `${HOST}/app/json-host/dict_host.json`

type Route = unknown | ((url: string, init: RequestInit | undefined) => Promise<Response> | Response)

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial))
  return {
    getItem: (key: string) => data.get(key) ?? null,
    setItem: (key: string, value: string) => void data.set(key, value),
    data,
  }
}

function json(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })
}

/** A window's loader over scripted files; `routes` maps an address (without query) to a body or a handler. */
function setup(options: { host?: string; locale?: string; routes?: Record<string, Route> } = {}) {
  const i18n = createAppI18n(options.locale ?? 'en')
  const storage = memoryStorage(options.host === undefined ? { [DICTIONARY_ASSETS_HOST_STORAGE_KEY]: HOST } : options.host ? { [DICTIONARY_ASSETS_HOST_STORAGE_KEY]: options.host } : {})
  const routes: Record<string, Route> = {
    [INDEX]: { url: { en: `${HOST}/dict/en.json`, pt_br: `${HOST}/dict/pt.json`, tw: `${HOST}/dict/tw.json`, fr: `${HOST}/dict/fr.json`, de: `${HOST}/dict/de.json` } },
    [`${HOST}/dict/en.json`]: { web: { setting_title: 'Remote Settings' }, character: { '1501': 'Gizmo' } },
    [`${HOST}/dict/pt.json`]: { web: { setting_title: 'Ajustes remotos' } },
    [`${HOST}/dict/tw.json`]: { web: { setting_title: '遠端設定' } },
    [`${HOST}/dict/fr.json`]: { web: { setting_title: 'Réglages distants' } },
    [`${HOST}/dict/de.json`]: { web: { setting_title: 'Einstellungen (fern)' } },
    ...options.routes,
  }
  const requests: string[] = []
  const fetchFake = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input)
    requests.push(url)
    const route = routes[url.split('?')[0]!]
    if (route === undefined) return json({ missing: url }, 404)
    if (typeof route === 'function') return route(url, init)
    return json(route)
  })
  let status: NetworkStatus = 'unknown'
  const alerts: string[] = []
  const diagnostics: Array<{ event: string; fields: unknown; level?: string }> = []
  const names: AssetNameDictionaries = { character: new Map(), series: new Map(), accessory: new Map(), emote: new Map() }
  const deps: Partial<RemoteDictionaryDeps> = {
    i18n: i18n.global,
    fetch: fetchFake as unknown as typeof fetch,
    storage: () => storage,
    networkStatus: () => status,
    reportAlert: (key) => void alerts.push(key),
    logDiagnostic: (_area, event, fields, level) => void diagnostics.push({ event, fields, level }),
    now: () => 1_700_000_000_000,
    assetNames: names,
  }
  const loader = createRemoteDictionaryLoader(deps)
  const t = (key: string, locale?: string) => i18n.global.t(key, {}, { locale: locale ?? i18n.global.locale.value })
  return {
    i18n,
    loader,
    storage,
    routes,
    requests,
    alerts,
    diagnostics,
    names,
    t,
    setStatus: (next: NetworkStatus) => void (status = next),
    dictionaryRequests: () => requests.filter((r) => !r.startsWith(INDEX)),
  }
}

let warn: MockInstance<typeof console.warn>

beforeEach(() => {
  vi.useFakeTimers()
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

function warnings(): string[] {
  return warn.mock.calls.map((call) => String(call[0]))
}

describe('merging a "web" group', () => {
  it.each<[string, unknown, string]>([
    ['a built-in text', 'Remote Settings', 'Remote Settings'],
    ['a padded text, trimmed', '  Remote Settings \n', 'Remote Settings'],
    ['the text "null", emptied', 'null', ''],
    ['the text " UNDEFINED ", emptied', ' UNDEFINED ', ''],
    ['a JSON null, emptied', null, ''],
    ['an input token with PC=, reduced to its key', 'Open {Cus:Ipt,T=2,PC=setting_view_log} now', 'Open setting_view_log now'],
    ['an input token without PC=, removed', 'Open {Cus:Ipt,T=2} now', 'Open  now'],
    ['a text that is only an input token without PC=', '{Cus:Ipt,K=1}', ''],
  ])('takes %s', (_case, value, expected) => {
    const { loader, t } = setup()
    expect(loader.mergeRemoteDictionary('en', { setting_title: value })).toBe(1)
    expect(t('setting_title')).toBe(expected)
  })

  it.each<[string, Record<string, unknown>, number, Record<string, string>]>([
    ['an empty error text keeps the built-in one', { 'code.70005': '  ' }, 1, { 'code.70005': 'No remaining clicks available.' }],
    ['an empty error text stays empty where the built-in one is empty', { 'code.80021': '' }, 1, { 'code.80021': '' }],
    ['a new character name is added', { select_role_1999: 'Newcomer' }, 1, { select_role_1999: 'Newcomer' }],
    ['a new series name is added', { select_series_1099: 'New Series' }, 1, { select_series_1099: 'New Series' }],
    ['a non-text value is skipped', { setting_title: 42, nav_bags: ['x'] }, 0, { setting_title: 'Settings', nav_bags: 'Backpack' }],
    ['keys the table lacks are dropped', { no_such_key: 'x', select_role_: 'x', constructor: 'x' }, 0, { setting_title: 'Settings' }],
  ])('%s', (_case, group, merged, expected) => {
    const { loader, i18n } = setup()
    expect(loader.mergeRemoteDictionary('en', group)).toBe(merged)
    const table = i18n.global.getLocaleMessage('en') as Record<string, unknown>
    for (const [key, text] of Object.entries(expected)) expect(table[key], key).toBe(text)
    expect(Object.prototype.hasOwnProperty.call(table, 'no_such_key')).toBe(false)
  })

  it('skips a text that would not compile and keeps the one before; raw rows skip the check', () => {
    const { loader, t, i18n } = setup()
    const merged = loader.mergeRemoteDictionary('en', {
      setting_title: 'Mail us: help@example.com',
      nav_bags: 'Bag { open',
      nav_atlas: 'see @:nav_atlas',
      nav_rooms: 'Rooms',
      setting_copyright_email_address: 'help@example.com',
      about_content: '<p>Write to {us} at a@b.c | thanks</p>',
    })
    expect(merged).toBe(3)
    expect(t('setting_title')).toBe('Settings')
    expect(t('nav_bags')).toBe('Backpack')
    expect(t('nav_atlas')).toBe('Gallery')
    expect(t('nav_rooms')).toBe('Rooms')
    const table = i18n.global.getLocaleMessage('en') as Record<string, string>
    expect(table.setting_copyright_email_address).toBe('help@example.com')
    expect(table.about_content).toBe('<p>Write to {us} at a@b.c | thanks</p>')
    expect(warnings().filter((w) => w.includes('not a valid message'))).toHaveLength(2)
    expect(warnings().filter((w) => w.includes('links another message'))).toHaveLength(1)
  })

  it.each<[string, Record<string, string>]>([
    ['two texts linking each other', { nav_bags: '@:nav_atlas', nav_atlas: '@:nav_bags' }],
    ['a text linking a built-in one', { setting_title: 'Open @:nav_bags' }],
    ['a link with a modifier', { setting_title: '@.upper:nav_rooms' }],
    ['a link in parentheses', { setting_title: '@:(nav_rooms)' }],
    ['a link whose key is a literal', { setting_title: "@:{'nav_rooms'}" }],
    ['a link whose key is a placeholder', { setting_title: '@:{key}' }],
  ])('refuses %s and keeps the texts before', (_case, group) => {
    const { loader, i18n } = setup()
    expect(loader.mergeRemoteDictionary('en', group)).toBe(0)
    const table = i18n.global.getLocaleMessage('en') as Record<string, string>
    expect([table.nav_bags, table.nav_atlas, table.setting_title]).toEqual(['Backpack', 'Gallery', 'Settings'])
    for (const key of Object.keys(table).filter((k) => !isRawMessageKey(k))) expect(() => i18n.global.t(key, { key: 'nav_bags' }), key).not.toThrow()
    expect(warnings().filter((w) => w.includes('links another message'))).toHaveLength(Object.keys(group).length)
  })

  it('takes a literal at sign or brace, which links nothing', () => {
    const { loader, t } = setup()
    expect(loader.mergeRemoteDictionary('en', { setting_title: "Mail {'@'} home {'{'}1{'}'}" })).toBe(1)
    expect(t('setting_title')).toBe('Mail @ home {1}')
  })

  it('merges into the given locale only and not into a group that is not an object', () => {
    const { loader, t } = setup()
    expect(loader.mergeRemoteDictionary('de', { setting_title: 'Optionen' })).toBe(1)
    expect(t('setting_title', 'de')).toBe('Optionen')
    expect(t('setting_title', 'en')).toBe('Settings')
    expect(loader.mergeRemoteDictionary('en', ['setting_title'])).toBe(0)
  })
})

describe('loading', () => {
  it('applies the texts and names of the current locale and asks the index with a fresh "v"', async () => {
    const { loader, t, requests, names } = setup()
    await loader.loadRemoteDictionary()
    expect(t('setting_title')).toBe('Remote Settings')
    expect(names.character.get('1501')).toBe('Gizmo')
    expect(requests[0]).toBe(`${INDEX}?v=1700000000000`)
    expect(requests[1]).toBe(`${HOST}/dict/en.json`)
  })

  it.each([
    ['pt', 'pt.json', 'Ajustes remotos'],
    ['tw', 'tw.json', '遠端設定'],
  ])('locale %s loads its entry of the index', async (locale, file, text) => {
    const { loader, t, dictionaryRequests } = setup({ locale })
    await loader.loadRemoteDictionary()
    expect(dictionaryRequests()).toEqual([`${HOST}/dict/${file}`])
    expect(t('setting_title')).toBe(text)
  })

  it('fetches without the HTTP cache', async () => {
    const { loader, routes } = setup()
    const caches: unknown[] = []
    routes[INDEX] = (_url: string, init?: RequestInit) => {
      caches.push(init?.cache)
      return json({ url: { en: `${HOST}/dict/en.json` } })
    }
    await loader.loadRemoteDictionary()
    expect(caches).toEqual(['no-store'])
  })

  it('does not reload a loaded locale unless forced, and a second request joins the running one', async () => {
    const { loader, dictionaryRequests, requests } = setup()
    const first = loader.loadRemoteDictionary('en')
    const second = loader.loadRemoteDictionary('en', { force: true })
    expect(second).toBe(first)
    await first
    await loader.loadRemoteDictionary('en')
    expect(dictionaryRequests()).toHaveLength(1)
    await loader.loadRemoteDictionary('en', { force: true })
    expect(dictionaryRequests()).toHaveLength(2)
    // The index is kept per host.
    expect(requests.filter((r) => r.startsWith(INDEX))).toHaveLength(1)
  })

  it('an empty url map fails and retries after 2, 4, 8, 16 and then every 30 seconds', async () => {
    const { loader, routes, requests, alerts, diagnostics } = setup()
    routes[INDEX] = { url: { en: '  ', fr: '' }, other: 1 }
    await loader.loadRemoteDictionary()
    const indexAsks = () => requests.filter((r) => r.startsWith(INDEX)).length
    expect(indexAsks()).toBe(1)
    for (const [delay, asks] of [
      [2000, 2],
      [4000, 3],
      [8000, 4],
      [16000, 5],
      [30000, 6],
      [30000, 7],
    ] as const) {
      await vi.advanceTimersByTimeAsync(delay - 1)
      expect(indexAsks()).toBe(asks - 1)
      await vi.advanceTimersByTimeAsync(1)
      expect(indexAsks()).toBe(asks)
    }
    expect(warnings()).toContain('[i18n] remote dictionary load failed locale=en attempt=1')
    expect(warnings()).toContain('[i18n] remote dictionary retry scheduled locale=en attempt=6 delayMs=30000')
    expect(alerts).toHaveLength(7)
    expect(new Set(alerts)).toEqual(new Set(['config:remote_dictionary_load_failed']))
    // One diagnostic for the whole generation.
    expect(diagnostics).toEqual([
      {
        event: 'dictionary_load_failed',
        fields: { locale: 'en', attempt: 1, reason_code: 'unknown', fallback: 'existing_dictionary' },
        level: 'warn',
      },
    ])
    const reason = warn.mock.calls.find((c) => String(c[0]).includes('load failed'))![1] as Error
    expect(reason.message).toBe('empty dict_host.json url map')
  })

  it('recovers on a later attempt and says so once', async () => {
    const { loader, routes, t, diagnostics } = setup()
    let failures = 2
    routes[`${HOST}/dict/en.json`] = () => (failures-- > 0 ? json({}, 500) : json({ web: { setting_title: 'Back' } }))
    await loader.loadRemoteDictionary()
    await vi.advanceTimersByTimeAsync(2000 + 4000)
    expect(t('setting_title')).toBe('Back')
    expect(warnings()).toContain('[i18n] remote dictionary load recovered locale=en attempt=3')
    expect(diagnostics.map((d) => d.event)).toEqual(['dictionary_load_failed', 'dictionary_recovered'])
    expect(diagnostics[1]!.fields).toEqual({ locale: 'en', attempts: 3 })
    await vi.advanceTimersByTimeAsync(60_000)
    expect(diagnostics).toHaveLength(2)
  })

  it.each<[string, Route, string, Route | undefined]>([
    ['an index answered with HTTP 500', () => json({ code: 500 }, 500), 'dict_host HTTP 500', undefined],
    ['an index that is not an object', ['x'], 'invalid dict_host.json', undefined],
    ['an index that is not JSON', () => new Response('<html>', { status: 200 }), 'invalid dict_host.json', undefined],
    ['an index whose url is not an object', { url: 'x' }, 'invalid dict_host.json url map', undefined],
    ['an index without the locale', { url: { fr: `${HOST}/dict/fr.json` } }, 'dict url missing for lang=en', undefined],
    ['a dictionary answered with HTTP 500', undefined as unknown as Route, 'dict HTTP 500', () => json({}, 500)],
    ['a dictionary of the wrong shape', undefined as unknown as Route, 'invalid language dictionary shape', { webs: {}, web: 'x' }],
    ['a dictionary that is a list', undefined as unknown as Route, 'invalid language dictionary shape', [{ web: {} }]],
  ])('%s fails with its reason and keeps the texts', async (_case, index, message, dictionary) => {
    const routes: Record<string, Route> = {}
    if (index !== undefined) routes[INDEX] = index
    if (dictionary !== undefined) routes[`${HOST}/dict/en.json`] = dictionary
    const { loader, t, names } = setup({ routes })
    names.character = new Map([['1501', 'Kept']])
    await loader.loadRemoteDictionary()
    const failed = warn.mock.calls.find((c) => String(c[0]).includes('load failed'))
    expect((failed?.[1] as Error).message).toBe(message)
    expect(t('setting_title')).toBe('Settings')
    expect(names.character.get('1501')).toBe('Kept')
  })

  it('a dictionary with only a null group is valid and empties the name maps', async () => {
    const { loader, names, routes } = setup()
    routes[`${HOST}/dict/en.json`] = { emote: null }
    names.character = new Map([['1501', 'Old']])
    await loader.loadRemoteDictionary()
    expect(warnings().some((w) => w.includes('load failed'))).toBe(false)
    expect(names.character.size).toBe(0)
  })

  it.each<[string, Record<string, Route>, string]>([
    ['an index address that is not https', {}, 'assets_host not https'],
    ['a dictionary address that is not https', { [INDEX]: { url: { en: 'http://assets.example/dict/en.json' } } }, 'dict url not https for lang=en'],
    ['an index body over 64 KiB', { [INDEX]: { url: { en: `${HOST}/dict/en.json` }, pad: 'x'.repeat(64 * 1024) } }, 'dict_host body over 65536 bytes'],
    [
      'a dictionary body over 2 MiB',
      { [`${HOST}/dict/en.json`]: { web: { setting_title: 'Big' }, character: { pad: 'x'.repeat(2 * 1024 * 1024) } } },
      'dict body over 2097152 bytes',
    ],
  ])('%s is refused and fetched no further', async (_case, routes, message) => {
    const http = _case.startsWith('an index address')
    const { loader, t, requests } = setup({ host: http ? 'http://assets.example' : undefined, routes })
    await loader.loadRemoteDictionary()
    const failed = warn.mock.calls.find((c) => String(c[0]).includes('load failed'))
    expect((failed?.[1] as Error).message).toBe(message)
    expect(t('setting_title')).toBe('Settings')
    if (http) expect(requests).toEqual([])
    if (message.startsWith('dict url')) expect(requests).toHaveLength(1)
  })

  it('a body that stalls after its headers fails at the same 10 seconds', async () => {
    const { loader, routes, diagnostics, t } = setup()
    routes[`${HOST}/dict/en.json`] = (_url: string, init?: RequestInit) => {
      const body = new ReadableStream<Uint8Array>({
        start(controller) {
          controller.enqueue(new TextEncoder().encode('{"web": {"setting_title": "Sta'))
          init?.signal?.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError')))
        },
      })
      return new Response(body, { status: 200, headers: { 'Content-Type': 'application/json' } })
    }
    let ended = false
    const load = loader.loadRemoteDictionary().then(() => (ended = true))
    await vi.advanceTimersByTimeAsync(9_000)
    expect(ended).toBe(false)
    await vi.advanceTimersByTimeAsync(1_000)
    await load
    expect(diagnostics[0]!.fields).toMatchObject({ reason_code: 'timeout' })
    expect(t('setting_title')).toBe('Settings')
  })

  it('gives up a request after 10 seconds and counts it as a timeout', async () => {
    const { loader, routes, diagnostics } = setup()
    routes[INDEX] = (_url: string, init?: RequestInit) =>
      new Promise<Response>((_resolve, reject) => init?.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))))
    const load = loader.loadRemoteDictionary()
    await vi.advanceTimersByTimeAsync(10_000)
    await load
    expect(diagnostics[0]!.fields).toMatchObject({ reason_code: 'timeout' })
  })
})

describe('generations', () => {
  it('a locale switch cancels the retry of the previous locale and starts again at attempt 1', async () => {
    const { loader, routes, dictionaryRequests, t } = setup()
    routes[`${HOST}/dict/fr.json`] = () => json({}, 503)
    await loader.loadRemoteDictionary('fr')
    await vi.advanceTimersByTimeAsync(2000)
    expect(dictionaryRequests()).toEqual([`${HOST}/dict/fr.json`, `${HOST}/dict/fr.json`])
    await loader.loadRemoteDictionary('de')
    await vi.advanceTimersByTimeAsync(120_000)
    expect(dictionaryRequests().slice(2)).toEqual([`${HOST}/dict/de.json`])
    expect(t('setting_title', 'de')).toBe('Einstellungen (fern)')
  })

  it('an answer for an older load applies nothing', async () => {
    const { loader, routes, t } = setup()
    let release!: () => void
    routes[`${HOST}/dict/fr.json`] = () =>
      new Promise<Response>((resolve) => {
        release = () => resolve(json({ web: { setting_title: 'Stale' }, character: { '1501': 'Stale' } }))
      })
    const fr = loader.loadRemoteDictionary('fr')
    await vi.advanceTimersByTimeAsync(0)
    await loader.loadRemoteDictionary('de')
    release()
    await fr
    expect(t('setting_title', 'fr')).toBe('Paramètres')
  })
})

describe('network gate', () => {
  it.each<NetworkStatus>(['offline', 'reconnecting', 'degraded'])('while %s a load neither fetches nor schedules a retry', async (status) => {
    const { loader, requests, setStatus } = setup()
    setStatus(status)
    await loader.loadRemoteDictionary()
    await vi.advanceTimersByTimeAsync(120_000)
    expect(requests).toEqual([])
    expect(vi.getTimerCount()).toBe(0)
  })

  it('a failure while the network drops schedules no retry; a forced load afterwards starts again', async () => {
    const { loader, routes, requests, setStatus, t } = setup()
    routes[`${HOST}/dict/en.json`] = () => {
      setStatus('offline')
      return json({}, 502)
    }
    await loader.loadRemoteDictionary()
    expect(vi.getTimerCount()).toBe(0)
    routes[`${HOST}/dict/en.json`] = { web: { setting_title: 'Online again' } }
    setStatus('online')
    await loader.loadRemoteDictionary(undefined, { force: true })
    expect(t('setting_title')).toBe('Online again')
    expect(requests.length).toBe(3)
  })

  it('a window without a monitor ("unknown") keeps retrying', async () => {
    const { loader, routes, dictionaryRequests } = setup()
    routes[`${HOST}/dict/en.json`] = () => json({}, 500)
    await loader.loadRemoteDictionary()
    await vi.advanceTimersByTimeAsync(2000 + 4000)
    expect(dictionaryRequests()).toHaveLength(3)
  })
})

describe('asset host', () => {
  it('without a host, retries quietly until another window has stored one', async () => {
    const { loader, storage, requests, alerts, diagnostics, t } = setup({ host: '' })
    await loader.loadRemoteDictionary()
    await vi.advanceTimersByTimeAsync(2000)
    expect(requests).toEqual([])
    expect(alerts).toEqual([])
    storage.setItem(DICTIONARY_ASSETS_HOST_STORAGE_KEY, `${HOST}/`)
    await vi.advanceTimersByTimeAsync(4000)
    expect(t('setting_title')).toBe('Remote Settings')
    expect(loader.getDictionaryAssetsHost()).toBe(HOST)
    // Waiting for the host is not a failure; the attempt count still says how long it took.
    expect(diagnostics.map((d) => d.event)).toEqual(['dictionary_recovered'])
  })

  it('a new host is stored normalised and restarts the load at once; the same host does not', async () => {
    const { loader, storage, requests, t } = setup({ host: '' })
    loader.setDictionaryAssetsHost(`  ${HOST}//  `)
    expect(storage.data.get(DICTIONARY_ASSETS_HOST_STORAGE_KEY)).toBe(HOST)
    await vi.advanceTimersByTimeAsync(0)
    expect(t('setting_title')).toBe('Remote Settings')
    const asked = requests.length
    loader.setDictionaryAssetsHost(HOST)
    loader.setDictionaryAssetsHost('   ')
    await vi.advanceTimersByTimeAsync(0)
    expect(requests.length).toBe(asked)
  })

  it('a changed host drops the cached index', async () => {
    const other = 'https://other.example'
    const { loader, requests } = setup({
      routes: {
        [`${other}/app/json-host/dict_host.json`]: { url: { en: `${other}/en.json` } },
        [`${other}/en.json`]: { web: {} },
      },
    })
    await loader.loadRemoteDictionary()
    loader.setDictionaryAssetsHost(other)
    await vi.advanceTimersByTimeAsync(0)
    expect(requests.map((r) => r.split('?')[0])).toEqual([INDEX, `${HOST}/dict/en.json`, `${other}/app/json-host/dict_host.json`, `${other}/en.json`])
  })
})

describe('maintenance notice dictionary', () => {
  it('merges only the web texts and ends normal loads in this window', async () => {
    const { loader, routes, t, names, dictionaryRequests } = setup({ host: '' })
    routes[`${HOST}/dict/en.json`] = { web: { maintenance_notice_title: 'Down for a bit' }, character: { '1501': 'Ignored' } }
    await expect(loader.loadMaintenanceNoticeDictionary(`${HOST}/`, 'en')).resolves.toBe(true)
    expect(t('maintenance_notice_title')).toBe('Down for a bit')
    expect(names.character.size).toBe(0)
    await loader.loadRemoteDictionary('en', { force: true })
    loader.setDictionaryAssetsHost(HOST)
    await vi.advanceTimersByTimeAsync(60_000)
    expect(dictionaryRequests()).toHaveLength(1)
  })

  it('resolves false without a web group and rejects on a fetch or index error', async () => {
    const { loader, routes } = setup()
    routes[`${HOST}/dict/en.json`] = { character: {} }
    await expect(loader.loadMaintenanceNoticeDictionary(HOST, 'en')).resolves.toBe(false)
    await expect(loader.loadMaintenanceNoticeDictionary(HOST, 'th')).rejects.toThrow('dict url missing for lang=th')
    await expect(loader.loadMaintenanceNoticeDictionary('', 'en')).rejects.toThrow('assets_host not ready')
  })

  it('cancels a running normal load', async () => {
    const { loader, routes, t } = setup()
    let release!: () => void
    routes[`${HOST}/dict/en.json`] = () =>
      new Promise<Response>((resolve) => {
        release = () => resolve(json({ web: { setting_title: 'Normal' } }))
      })
    const normal = loader.loadRemoteDictionary()
    await vi.advanceTimersByTimeAsync(0)
    routes[`${HOST}/dict/fr.json`] = { web: { maintenance_notice_title: 'Maintenance' } }
    await loader.loadMaintenanceNoticeDictionary(HOST, 'fr')
    release()
    await normal
    expect(t('setting_title')).toBe('Settings')
  })
})

describe('retry delays', () => {
  it.each([
    [1, 2000],
    [2, 4000],
    [3, 8000],
    [4, 16000],
    [5, 30000],
    [40, 30000],
    [5000, 30000],
  ])('after attempt %i: %i ms', (attempt, delay) => {
    expect(dictionaryRetryDelay(attempt)).toBe(delay)
  })
})

it('the shared name maps start empty', () => {
  expect(assetNameDictionaries.character.size + assetNameDictionaries.emote.size).toBe(0)
})
