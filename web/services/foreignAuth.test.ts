import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createBridge } from '../shell/bridge'
import { createFakeBus, type FakeBus } from '../shell/bus.fake'
import {
  DEEP_LINK_EVENT,
  DONE_KEY_PREFIX,
  INVALID_STATE_MESSAGE,
  PENDING_AT_KEY,
  PENDING_STATE_KEY,
  PENDING_TTL_MS,
  createForeignAuth,
  getSdkLangForLocale,
  parseCallbackLink,
  randomState,
  type OverseasAuthCallback,
  type ForeignAuthDeps,
} from './foreignAuth'

const START = Date.UTC(2025, 5, 1, 8, 0, 0)

/** A browser login in the window `label` of a fake program, on a clock the test moves. */
function harness(options: { label?: string; pageUrl?: string; deps?: Partial<ForeignAuthDeps> } = {}) {
  const bus: FakeBus = createFakeBus()
  const opened: string[] = []
  bus.handle('plugin:opener|open_url', (args) => void opened.push(String(args.url)))
  bus.handle('plugin:deep-link|get_current', () => null)
  let now = START
  let states = 0
  const auth = createForeignAuth({
    bridge: () => createBridge(bus.window(options.label ?? 'main')),
    storage: () => localStorage,
    now: () => now,
    locale: () => 'jp',
    pageUrl: () => options.pageUrl ?? 'https://login.example.test/login/',
    scheme: () => 'nolu-buddy',
    randomState: () => `state${++states}`,
    ...options.deps,
  })
  const successes: OverseasAuthCallback[] = []
  const errors: unknown[] = []
  return {
    bus,
    auth,
    opened,
    successes,
    errors,
    advance: (ms: number) => {
      now += ms
    },
    handlers: {
      onSuccess: (callback: OverseasAuthCallback) => void successes.push(callback),
      onError: (error: unknown) => void errors.push(error),
    },
  }
}

const link = (state: string, extra = 'access_token=at&cuid=c1') => `nolu-buddy://auth/callback?state=${state}&${extra}`

beforeEach(() => {
  localStorage.clear()
})

describe('opening the login page', () => {
  it('opens the page with state, scheme and language and remembers the state with its start time', async () => {
    const h = harness({ pageUrl: 'https://login.example.test/login/?state=old&app=nm' })
    await expect(h.auth.startOverseasBrowserLogin()).resolves.toEqual({ state: 'state1' })
    const url = new URL(h.opened[0]!)
    expect(url.origin + url.pathname).toBe('https://login.example.test/login/')
    expect([...url.searchParams]).toEqual([
      ['state', 'state1'],
      ['app', 'nm'],
      ['scheme', 'nolu-buddy'],
      ['lang', 'ja'],
    ])
    expect(localStorage.getItem(PENDING_STATE_KEY)).toBe('state1')
    expect(localStorage.getItem(PENDING_AT_KEY)).toBe(String(START))
  })

  it.each([
    ['https://login.example.test/login/index.html', 'https://login.example.test/login/'],
    ['https://login.example.test/login/INDEX.HTM', 'https://login.example.test/login/'],
  ])('opens %s as %s', async (address, opened) => {
    const h = harness({ pageUrl: address })
    await h.auth.startOverseasBrowserLogin({ lang: 'pt' })
    expect(h.opened[0]!.split('?')[0]).toBe(opened)
    expect(new URL(h.opened[0]!).searchParams.get('lang')).toBe('pt-BR')
  })

  it('fails before anything is stored when no page address is set', async () => {
    const h = harness({ pageUrl: '' })
    await expect(h.auth.startOverseasBrowserLogin()).rejects.toThrow(/foreignAuthPageUrl/)
    expect(localStorage.getItem(PENDING_STATE_KEY)).toBeNull()
    expect(h.opened).toEqual([])
  })

  it('keeps the state pending when the browser cannot be opened', async () => {
    const h = harness()
    h.bus.handle('plugin:opener|open_url', () => {
      throw new Error('no browser')
    })
    await expect(h.auth.startOverseasBrowserLogin()).rejects.toBe('no browser')
    expect(h.auth.readPendingState()).toBe('state1')
  })

  it('opens the browser with storage failing, but no answer is accepted', async () => {
    const broken = {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('denied')
      },
      removeItem: () => {
        throw new Error('denied')
      },
    }
    const h = harness({ deps: { storage: () => broken } })
    await h.auth.startOverseasBrowserLogin()
    expect(h.opened).toHaveLength(1)
    await h.auth.bindOverseasAuthDeepLink(h.handlers)
    await h.auth.handleRawUrls([link('state1')])
    expect(h.successes).toEqual([])
    expect(h.errors).toEqual([])
  })
})

describe('pending state lifetime', () => {
  it.each([
    [PENDING_TTL_MS, true],
    [PENDING_TTL_MS + 1, false],
  ])('a callback %i ms after the start is accepted: %s', async (elapsed, accepted) => {
    const h = harness()
    await h.auth.bindOverseasAuthDeepLink(h.handlers)
    await h.auth.startOverseasBrowserLogin()
    h.advance(elapsed)
    await h.auth.handleRawUrls([link('state1')])
    expect(h.successes).toHaveLength(accepted ? 1 : 0)
    expect(h.errors.map((e) => (e as Error).message)).toEqual(accepted ? [] : [INVALID_STATE_MESSAGE])
    expect(localStorage.getItem(PENDING_STATE_KEY)).toBeNull()
    expect(localStorage.getItem(`${DONE_KEY_PREFIX}state1`)).toBe(accepted ? '1' : null)
  })

  it('an unreadable start time clears the pending state', () => {
    const h = harness()
    localStorage.setItem(PENDING_STATE_KEY, 's')
    localStorage.setItem(PENDING_AT_KEY, 'yesterday')
    expect(h.auth.readPendingState()).toBeUndefined()
    expect(localStorage.getItem(PENDING_STATE_KEY)).toBeNull()
  })
})

describe('delivered links', () => {
  it('completes each state once; a repeat is dropped without a message', async () => {
    const h = harness()
    await h.auth.bindOverseasAuthDeepLink(h.handlers)
    await h.auth.startOverseasBrowserLogin()
    await h.auth.handleRawUrls([link('state1'), link('state1')])
    await h.auth.handleRawUrls([link('state1')])
    expect(h.successes).toEqual([
      { state: 'state1', accessToken: 'at', cuid: 'c1', puid: 'c1', userId: 'c1', userName: '' },
    ])
    expect(h.errors).toEqual([])
  })

  it("refuses the first login's callback after a second start and accepts the second's", async () => {
    const h = harness()
    await h.auth.bindOverseasAuthDeepLink(h.handlers)
    await h.auth.startOverseasBrowserLogin()
    await h.auth.startOverseasBrowserLogin()
    await h.auth.handleRawUrls([link('state1'), link('state2')])
    expect(h.errors.map((e) => (e as Error).message)).toEqual([INVALID_STATE_MESSAGE])
    expect(h.successes.map((s) => s.state)).toEqual(['state2'])
  })

  it('refuses a forged state and leaves the pending one alone', async () => {
    const h = harness()
    await h.auth.bindOverseasAuthDeepLink(h.handlers)
    await h.auth.startOverseasBrowserLogin()
    await h.auth.handleRawUrls([link('forged')])
    expect(h.errors).toHaveLength(1)
    expect(h.auth.readPendingState()).toBe('state1')
  })

  it('refuses a callback when no login is pending', async () => {
    const h = harness()
    await h.auth.bindOverseasAuthDeepLink(h.handlers)
    await h.auth.handleRawUrls([link('state1')])
    expect(h.errors.map((e) => (e as Error).message)).toEqual([INVALID_STATE_MESSAGE])
  })

  it('passes a failing success handler to the error handler; the state stays used', async () => {
    const h = harness()
    const failure = new Error('login failed')
    await h.auth.bindOverseasAuthDeepLink({ onSuccess: () => Promise.reject(failure), onError: h.handlers.onError })
    await h.auth.startOverseasBrowserLogin()
    await h.auth.handleRawUrls([link('state1')])
    await h.auth.handleRawUrls([link('state1')])
    expect(h.errors).toEqual([failure])
  })

  it('accepts a code without a token here (the login service refuses it)', async () => {
    const h = harness()
    await h.auth.bindOverseasAuthDeepLink(h.handlers)
    await h.auth.startOverseasBrowserLogin()
    await h.auth.handleRawUrls([link('state1', 'code=xyz&cuid=c1')])
    expect(h.successes[0]).toMatchObject({ code: 'xyz', accessToken: '' })
    expect(localStorage.getItem(`${DONE_KEY_PREFIX}state1`)).toBe('1')
  })
})

describe('parsing callback links', () => {
  it.each([
    ['NOLU-BUDDY://auth/callback?state=s&token=t', { state: 's', accessToken: 't' }],
    ['nolu-buddy:///auth/callback/?state=s&access_token=a&token=t', { accessToken: 'a' }],
    ['nolu-buddy:auth/callback?state=s&token=t', { state: 's' }],
    ['nolu-buddy://auth/other?state=s&token=t', { state: 's' }],
    ['nolu-buddy://login/auth/callback?state=s&token=t', { state: 's' }],
    [
      'nolu-buddy://auth/callback?state=%20s%20&token=t&cuid=c&user_id=u&user_name=Ann%20B',
      { state: 's', cuid: 'c', puid: 'c', userId: 'u', userName: 'Ann B' },
    ],
    ['nolu-buddy://auth/callback?state=s&token=t&puid=p&userId=U&user_id=u&userName=N', { puid: 'p', userId: 'U', userName: 'N' }],
    ['nolu-buddy://auth/callback?state=s&token=t', { cuid: '', puid: '', userId: '' }],
  ])('%s', (text, fields) => {
    expect(parseCallbackLink(text, 'nolu-buddy')).toMatchObject(fields)
  })

  it.each([
    ['another host and path', 'nolu-buddy://login/done?state=s&token=t'],
    ['another scheme', 'https://auth/callback?state=s&token=t'],
    ['no state', 'nolu-buddy://auth/callback?token=t'],
    ['a blank state', 'nolu-buddy://auth/callback?state=%20&token=t'],
    ['neither token nor code', 'nolu-buddy://auth/callback?state=s&cuid=c'],
    ['not a URL', 'auth/callback?state=s&token=t'],
  ])('drops %s', (_name, text) => {
    expect(parseCallbackLink(text, 'nolu-buddy')).toBeUndefined()
  })
})

describe('binding', () => {
  it('handles the start links and every new-link event in the main window', async () => {
    const h = harness()
    h.bus.handle('plugin:deep-link|get_current', () => [link('state1')])
    await h.auth.startOverseasBrowserLogin()
    const undo = await h.auth.bindOverseasAuthDeepLink(h.handlers)
    await h.bus.idle()
    expect(h.successes.map((s) => s.state)).toEqual(['state1'])

    await h.auth.startOverseasBrowserLogin()
    h.bus.emitFromNative(DEEP_LINK_EVENT, ['https://unrelated.example/', link('state2')])
    await h.bus.idle()
    expect(h.successes.map((s) => s.state)).toEqual(['state1', 'state2'])

    undo()
    expect(h.bus.listenerCount('main', DEEP_LINK_EVENT)).toBe(0)
  })

  it('listens before it reads the start links: a link handed over meanwhile is not lost', async () => {
    const h = harness()
    let answerStartLinks: (links: unknown) => void = () => {}
    h.bus.handle('plugin:deep-link|get_current', () => new Promise((resolve) => (answerStartLinks = resolve)))
    await h.auth.startOverseasBrowserLogin()
    const binding = h.auth.bindOverseasAuthDeepLink(h.handlers)
    await vi.waitFor(() => expect(h.bus.callsTo('plugin:deep-link|get_current')).toHaveLength(1))
    // A second start of the program hands the callback over while the start links are still being read.
    h.bus.emitFromNative(DEEP_LINK_EVENT, [link('state1')])
    await vi.waitFor(() => expect(h.successes.map((s) => s.state)).toEqual(['state1']))
    answerStartLinks(null)
    await binding
    await h.bus.idle()
    expect(h.errors).toEqual([])
  })

  it('binds once; a second binding only replaces the handlers', async () => {
    const h = harness()
    await h.auth.bindOverseasAuthDeepLink({ onSuccess: () => {} })
    const second = vi.fn()
    await h.auth.bindOverseasAuthDeepLink({ onSuccess: second })
    expect(h.bus.listenerCount('main', DEEP_LINK_EVENT)).toBe(1)
    expect(h.bus.callsTo('plugin:deep-link|get_current')).toHaveLength(1)
    await h.auth.startOverseasBrowserLogin()
    h.bus.emitFromNative(DEEP_LINK_EVENT, [link('state1')])
    await h.bus.idle()
    expect(second).toHaveBeenCalledTimes(1)
  })

  it('goes on without the start links, and fails when the event cannot be listened to', async () => {
    const h = harness()
    h.bus.handle('plugin:deep-link|get_current', () => {
      throw new Error('unavailable')
    })
    h.bus.setPermission((_label, command) => command !== 'plugin:event|listen')
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await expect(h.auth.bindOverseasAuthDeepLink(h.handlers)).rejects.toMatch(/not allowed/)
    expect(warn.mock.calls.map((c) => c[0])).toEqual(['[overseas-auth] getCurrent failed:', '[overseas-auth] onOpenUrl failed:'])
    h.bus.setPermission(null)
    await expect(h.auth.bindOverseasAuthDeepLink(h.handlers)).resolves.toBeTypeOf('function')
    warn.mockRestore()
  })
})

describe('login page language', () => {
  it.each([
    ['tw', 'zh-Hant'],
    ['jp', 'ja'],
    ['kr', 'ko'],
    ['pt', 'pt-BR'],
    ['zh', 'zh-Hans'],
    ['PT-BR', 'pt-BR'],
    ['fr-FR', 'en'],
    ['  ', 'en'],
    ['xx', 'en'],
  ])('%j gives %j', (locale, lang) => {
    expect(getSdkLangForLocale(locale)).toBe(lang)
  })

  it('uses the current locale only when none is passed', () => {
    const { auth } = harness()
    expect(auth.resolveOverseasAuthPageLang()).toBe('ja')
    expect(auth.resolveOverseasAuthPageLang('')).toBe('en')
    expect(auth.resolveOverseasAuthPageLang(' kr ')).toBe('ko')
  })
})

it('random states are version-4 UUIDs without hyphens', () => {
  for (let i = 0; i < 20; i++) expect(randomState()).toMatch(/^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$/)
})
