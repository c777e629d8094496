import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { getCookie, setCookie } from '../shell/cookie'
import { ApiBusinessError } from './apiErrors'
import {
  LOGIN_CUID_STORAGE_KEY,
  PENDING_ROLE_SELECT_KEY,
  SDK_USER_INFO_KEY,
  SDK_USER_TOKEN_KEY,
  configureAuthSession,
  createLocalLoginStore,
  fclearUserInfo,
  heldExternalAccessToken,
  resetAuthSession,
  type LoginStore,
} from './authSession'
import { setErrorTextLookup } from './errcode'
import {
  buildForeignRoleSelectData,
  AccessTokenMissingError,
  LoginAbandonedError,
  createLoginService,
  pickLoginPlayerFields,
  type ForeignLoginInfo,
  type LoginServiceDeps,
} from './loginService'
import type { OverseasAuthCallback, OverseasAuthHandlers } from './overseasAuth'
import { setToastPresenter } from './toastPresenter'
import { setTokenRenewalRequest } from './tokenRenewal'

const ok = <T>(data: T) => ({ code: 0, message: 'success', request_id: 'r', data })
const SERVER_A = '591d6af3a3090d8ea00d8f86cf6d7501'
const SERVER_B = '6eb2a235b30d05efd77bedb5cf60999e'
const USER = { id: 7, cuid: 'c-1', nickname: 'Ann', total_click_count: '120', total_click_consume: 3 }

interface World {
  store: LoginStore
  toasts: string[]
  bus: string[]
  page: Array<[string, unknown]>
}

let world: World

beforeEach(() => {
  localStorage.clear()
  world = { store: createLocalLoginStore(), toasts: [], bus: [], page: [] }
  configureAuthSession({
    store: world.store,
    emitBus: async (event, payload) => void world.bus.push(payload === undefined ? event : `${event} ${JSON.stringify(payload)}`),
    dispatchPageEvent: (name, detail) => void world.page.push([name, detail]),
  })
  setToastPresenter((message) => world.toasts.push(message))
  setErrorTextLookup((key) => (key === 'code.1' ? 'Busy.' : key === 'code.10024' ? 'Login failed.' : key))
  setTokenRenewalRequest(async () => {
    throw new Error('no renewal expected')
  })
})

afterEach(() => {
  resetAuthSession()
  setToastPresenter(null)
  setErrorTextLookup(null)
  setTokenRenewalRequest(null)
  setCookie('infoToken', '', -1)
  setCookie('lastLoginTime', '', -1)
  fclearUserInfo()
  vi.restoreAllMocks()
})

/** A login service in window `label` whose collaborators record what they are asked. */
function service(label = 'main', overrides: Partial<LoginServiceDeps> = {}) {
  const calls = {
    login: [] as unknown[][],
    query: [] as unknown[][],
    userInfo: 0,
    openLogin: [] as string[],
    browser: [] as Array<{ lang?: string }>,
    tracking: [] as string[],
    alerts: [] as string[],
    lines: [] as Array<[string, Record<string, unknown>, string]>,
    overlay: [] as string[],
    sleeps: [] as number[],
    handlers: null as OverseasAuthHandlers | null,
    binds: 0,
    tokenRequests: [] as string[],
    answering: 0,
  }
  const deps: Partial<LoginServiceDeps> = {
    Login: vi.fn(async (...args: unknown[]) => {
      calls.login.push(args)
      return ok({ token: `token-${calls.login.length}`, expire_time: Math.floor(Date.now() / 1000) + 6 * 86_400 })
    }) as unknown as LoginServiceDeps['Login'],
    queryPlayer: vi.fn(async (...args: unknown[]) => {
      calls.query.push(args)
      return ok({
        cuid: 'c-1',
        channelId: '12',
        items: [
          { playerId: 1001, playerName: 'Knight', serverId: SERVER_A },
          { playerId: 1002, playerName: 'Mage', serverId: SERVER_B },
          { playerId: 1003, playerName: 'Rogue', serverId: SERVER_A },
        ],
      })
    }) as unknown as LoginServiceDeps['queryPlayer'],
    userInfo: vi.fn(async () => {
      calls.userInfo++
      return ok({ ...USER })
    }) as unknown as LoginServiceDeps['userInfo'],
    windowLabel: () => label,
    locale: () => 'en',
    t: (key) => `t:${key}`,
    showToast: (message) => world.toasts.push(message),
    openLoginWindow: async (intent) => void calls.openLogin.push(intent),
    startOverseasBrowserLogin: async (options) => {
      calls.browser.push(options)
      return { state: 's' }
    },
    bindOverseasAuthDeepLink: async (handlers) => {
      calls.binds++
      calls.handlers = handlers
      return () => {}
    },
    // As if the main window answered from its memory (one module copy here).
    requestAccessToken: async (cuid) => {
      calls.tokenRequests.push(cuid)
      return heldExternalAccessToken(cuid)
    },
    answerAccessTokenRequests: async () => void calls.answering++,
    tracking: {
      reportFendralLoginClick: () => calls.tracking.push('fendral_login_click'),
      markTrackLoginMethod: (method) => calls.tracking.push(`method:${method}`),
      reportLoginSuccByMethod: () => calls.tracking.push('login_succ'),
      reportNoCharacter: () => calls.tracking.push('no_character'),
    },
    restoreCumulativeClickAfterLogin: async () => {},
    reportAlert: (key) => calls.alerts.push(key),
    logDiagnostic: (area, event, fields, level) => void calls.lines.push([`${area} ${event}`, fields, level]),
    loading: () => ({ showLoading: () => calls.overlay.push('show'), hideLoading: () => calls.overlay.push('hide') }),
    sleep: async (ms) => void calls.sleeps.push(ms),
    ...overrides,
  }
  return { login: createLoginService(deps), calls }
}

const callback = (fields: Partial<OverseasAuthCallback> = {}): OverseasAuthCallback => ({
  state: 's',
  accessToken: 'at-secret',
  cuid: 'c-1',
  puid: 'c-1',
  userId: 'c-1',
  userName: 'Ann',
  ...fields,
})

function storageText(): string {
  return Object.keys(localStorage)
    .map((key) => `${key}=${localStorage.getItem(key)}`)
    .join('\n')
}

const quiet = () => vi.spyOn(console, 'error').mockImplementation(() => {})

const PENDING_CHOICE = JSON.stringify({
  servers: [{ serverId: SERVER_A, name: SERVER_A, roles: [{ id: '1', name: 'K', server_id: SERVER_A, role_id: '1' }] }],
  loginInfo: { cuid: 'c-1', puid: 'c-1', channelId: 0, userId: 'c-1', userName: '', accessToken: '' },
})

function deferred<T = void>() {
  let resolve: (value: T) => void = () => {}
  const promise = new Promise<T>((done) => (resolve = done))
  return { promise, resolve }
}

describe('browser login callback', () => {
  it('with characters: stores the role choice, asks for the login window, and the login window logs in', async () => {
    const main = service('main')
    await main.login.completeForeignBrowserLogin(callback())

    expect(main.calls.query).toEqual([['c-1', 0, 'at-secret', 'Ann']])
    expect(world.store.sdkPlayerQuery).toMatchObject({ cuid: 'c-1', channelId: '12' })
    expect(localStorage.getItem(LOGIN_CUID_STORAGE_KEY)).toBe('c-1')
    expect(main.calls.openLogin).toEqual(['show'])
    expect(world.bus).toEqual(['plim-login-overlay {"open":true}'])
    expect(main.calls.overlay).toEqual(['show', 'hide'])
    expect(JSON.parse(localStorage.getItem(SDK_USER_INFO_KEY)!)).toEqual({ cuid: 'c-1', puid: 'c-1', userId: 'c-1', userName: 'Ann' })
    expect(localStorage.getItem(SDK_USER_TOKEN_KEY)).toBeNull()
    // The role choice is stored without the external account's token; the main window holds it in memory.
    expect(storageText()).not.toContain('at-secret')
    expect(heldExternalAccessToken('c-1')).toBe('at-secret')

    const loginWindow = service('login')
    expect(loginWindow.login.restorePendingOverseasRoleSelect()).toBe(true)
    const dialogs = loginWindow.login.dialogs
    expect(dialogs.showForeignRoleSelectDialog.value).toBe(true)
    expect(dialogs.foreignServerList.value.map((s) => [s.serverId, s.roles.map((r) => r.name)])).toEqual([
      [SERVER_A, ['Knight', 'Rogue']],
      [SERVER_B, ['Mage']],
    ])
    const info = dialogs.foreignLoginInfo.value as ForeignLoginInfo
    expect(info).toEqual({ cuid: 'c-1', puid: 'c-1', channelId: 12, userId: 'c-1', userName: 'Ann', accessToken: '' })

    await loginWindow.login.handleForeignLogin(info, 1002, SERVER_B)
    expect(loginWindow.calls.tokenRequests).toEqual(['c-1'])
    dialogs.closeForeignRoleSelectDialog({ clearPending: true })
    expect(loginWindow.calls.login).toEqual([['c-1', 'c-1', 12, 'c-1', 'Ann', 'at-secret', 'sdk', 1002, SERVER_B, 0]])
    expect(getCookie('infoToken')).toBe('token-1')
    expect(getCookie('lastLoginTime')).toMatch(/^\d{10}$/)
    expect(loginWindow.calls.userInfo).toBe(1)
    expect(world.store.userInfo).toMatchObject({ id: 7, cuid: 'c-1', total_click_count: 120 })
    expect(loginWindow.calls.tracking).toEqual(['method:fendral', 'login_succ'])
    expect(world.page.map(([name]) => name)).toContain('plim-auth-login-success')
    expect(world.bus).toContain('plim-auth-login-success')
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
    expect(storageText()).not.toContain('at-secret')
  })

  it('without characters: logs in at once with player 0 on server "0"', async () => {
    const main = service('main', {
      queryPlayer: vi.fn(async () => ok({ cuid: 'c-1', channelId: 3, items: [] })) as unknown as LoginServiceDeps['queryPlayer'],
    })
    await main.login.completeForeignBrowserLogin(callback())
    expect(main.calls.tracking).toEqual(['no_character', 'method:fendral', 'login_succ'])
    expect(main.calls.login).toEqual([['c-1', 'c-1', 3, 'c-1', 'Ann', 'at-secret', 'sdk', 0, '0', 0]])
    expect(main.calls.openLogin).toEqual([])
    expect(world.bus).toEqual(['plim-auth-login-success', 'plim-login-overlay {"open":false}'])
    expect(storageText()).not.toContain('at-secret')
  })

  it.each([
    ['a code without a token', callback({ accessToken: '', code: 'xyz' }), '暂未接入 code 换票接口，请回调中携带 access_token'],
    ['no cuid', callback({ cuid: '  ' }), '海外登录回调缺少 cuid'],
  ])('%s fails before any request', async (_name, input, message) => {
    const errors = quiet()
    const main = service('main')
    await main.login.completeForeignBrowserLogin(input)
    expect(main.calls.query).toEqual([])
    expect(world.toasts).toEqual(['Busy.'])
    expect(main.calls.alerts).toEqual(['auth:overseas_callback_failed'])
    expect(main.calls.lines).toEqual([['AUTH operation_failed', { stage: 'overseas_callback', reason_code: 'unknown' }, 'error']])
    expect(errors).toHaveBeenCalledWith('Foreign browser login failed:', expect.objectContaining({ message }))
    expect(world.bus).toEqual(['plim-login-overlay {"open":false}'])
    expect(main.calls.overlay).toEqual(['show', 'hide'])
    expect(main.calls.browser).toEqual([])
  })

  it('a login refused with 10024 logs out, waits a toast long and opens the browser again', async () => {
    quiet()
    const refused = new ApiBusinessError(10024, 'bad token')
    const main = service('main', {
      queryPlayer: vi.fn(async () => ok({ cuid: 'c-1', channelId: 1, items: [] })) as unknown as LoginServiceDeps['queryPlayer'],
      Login: vi.fn(async () => Promise.reject(refused)) as unknown as LoginServiceDeps['Login'],
    })
    setCookie('infoToken', 'old', 7)
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, JSON.stringify({ servers: [{ serverId: 'x' }], loginInfo: {} }))
    await main.login.completeForeignBrowserLogin(callback())
    expect(world.toasts).toEqual(['Login failed.[10024]'])
    expect(getCookie('infoToken')).toBeNull()
    expect(world.bus).toContain('plim-auth-logout')
    expect(main.calls.sleeps).toEqual([2500])
    expect(main.calls.browser).toEqual([{ lang: 'en' }])
    expect(main.calls.alerts).toEqual(['auth:overseas_login_failed', 'auth:overseas_callback_failed'])
  })

  it.each([
    ['a network failure', Object.assign(new Error('Network Error'), { code: 'ERR_NETWORK' })],
    ['code 10031', new ApiBusinessError(10031)],
  ])('%s leaves the user where it failed', async (_name, failure) => {
    quiet()
    const main = service('main', {
      queryPlayer: vi.fn(async () => Promise.reject(failure)) as unknown as LoginServiceDeps['queryPlayer'],
    })
    await main.login.completeForeignBrowserLogin(callback())
    expect(main.calls.sleeps).toEqual([])
    expect(main.calls.browser).toEqual([])
    expect(main.calls.alerts).toEqual(['auth:overseas_callback_failed'])
  })
})

describe('completing a login', () => {
  it('clears the token cookies when the user record cannot be read after them', async () => {
    quiet()
    const gone = new ApiBusinessError(-1, '响应缺少 data')
    const loginWindow = service('login', {
      userInfo: vi.fn(async () => ({ code: 0, data: null })) as unknown as LoginServiceDeps['userInfo'],
    })
    const info: ForeignLoginInfo = { cuid: 'c-1', puid: 'c-1', channelId: 0, userId: 'c-1', userName: '', accessToken: 'at' }
    await expect(loginWindow.login.handleForeignLogin(info, 1, 's')).rejects.toMatchObject({ code: gone.code, message: gone.message })
    expect(getCookie('infoToken')).toBeNull()
    expect(getCookie('lastLoginTime')).toBeNull()
    expect(world.store.userInfo).toBeNull()
    expect(world.bus).not.toContain('plim-auth-login-success')
    expect(loginWindow.calls.alerts).toEqual(['auth:overseas_login_failed'])
  })

  it('drops the user record and cached account id again when the click reconciliation fails, and tells every window', async () => {
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, PENDING_CHOICE)
    const loginWindow = service('login', { restoreCumulativeClickAfterLogin: () => Promise.reject(new Error('disk')) })
    await expect(loginWindow.login.afterLogin(ok({ token: 't', expire_time: 1 }))).rejects.toThrow('disk')
    expect(world.store.userInfo).toBeNull()
    expect(getCookie('infoToken')).toBeNull()
    expect(localStorage.getItem(LOGIN_CUID_STORAGE_KEY)).toBeNull()
    expect(world.page.filter(([name]) => name === 'plim-auth-cuid-updated').at(-1)).toEqual(['plim-auth-cuid-updated', { cuid: null }])
    // The user can pick a character again.
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBe(PENDING_CHOICE)
    expect(world.bus).toEqual(['plim-auth-logout'])
  })

  it.each([
    ['no data', { code: 0, data: null }],
    ['data without a token', ok({ expire_time: 1 })],
  ])('refuses a login reply with %s before reading any user record', async (_name, reply) => {
    const main = service('main')
    setCookie('infoToken', 'previous', 7)
    await expect(main.login.afterLogin(reply as never)).rejects.toMatchObject({ code: -1, message: '响应缺少 data' })
    expect(main.calls.userInfo).toBe(0)
    expect(getCookie('infoToken')).toBe('previous')
  })

  it.each<[string, Record<string, unknown>, string | null]>([
    ['a record without cuid caches its nickname as the account id', { id: 3, nickname: 'Nick' }, 'Nick'],
    ['the cuid wins over the nickname', { id: 3, cuid: 'c-3', nickname: 'Nick' }, 'c-3'],
    ['a blank cuid is no account id, and the nickname does not stand in for it', { id: 3, cuid: '  ', nickname: 'Nick' }, null],
    ['neither keeps the earlier account id', { id: 3, nickname: ' ' }, null],
  ])('%s', async (_name, record, cached) => {
    localStorage.setItem(LOGIN_CUID_STORAGE_KEY, 'c-earlier')
    const main = service('main', {
      userInfo: vi.fn(async () => ok(record)) as unknown as LoginServiceDeps['userInfo'],
    })
    await main.login.afterLogin(ok({ token: 't', expire_time: 1 }))
    expect(localStorage.getItem(LOGIN_CUID_STORAGE_KEY)).toBe(cached ?? 'c-earlier')
    const updates = world.page.filter(([name]) => name === 'plim-auth-cuid-updated')
    expect(updates).toEqual(cached === null ? [] : [['plim-auth-cuid-updated', { cuid: cached }]])
  })
})

describe('restoring a login from the cookie', () => {
  it('shares one restore between concurrent callers', async () => {
    setCookie('infoToken', 'tok', 7)
    setCookie('lastLoginTime', String(Date.now() + 5 * 86_400_000), 7)
    localStorage.setItem('nolumoxle-user-info-cache', '{}')
    const main = service('main')
    const [a, b] = await Promise.all([main.login.bootstrapAuthIfInfoToken(), main.login.bootstrapAuthIfInfoToken()])
    expect([a, b]).toEqual([true, true])
    expect(main.calls.userInfo).toBe(1)
    expect(world.page.filter(([name]) => name === 'plim-auth-login-success')).toHaveLength(1)
    expect(world.bus).toEqual([])
    expect(localStorage.getItem('nolumoxle-user-info-cache')).toBeNull()
  })

  it('answers false without the cookie and sends nothing', async () => {
    const main = service('main')
    await expect(main.login.bootstrapAuthIfInfoToken()).resolves.toBe(false)
    expect(main.calls.userInfo).toBe(0)
  })

  it('restores without the page event when asked', async () => {
    setCookie('infoToken', 'tok', 7)
    setCookie('lastLoginTime', String(Date.now() + 5 * 86_400_000), 7)
    const main = service('main')
    await expect(main.login.bootstrapAuthIfInfoToken({ emitLoginSuccess: false })).resolves.toBe(true)
    expect(world.store.userInfo).toMatchObject({ id: 7 })
    expect(world.page.filter(([name]) => name === 'plim-auth-login-success')).toEqual([])
  })

  it('reports a failed restore and stays logged out', async () => {
    const errors = quiet()
    setCookie('infoToken', 'tok', 7)
    setCookie('lastLoginTime', String(Date.now() + 5 * 86_400_000), 7)
    const main = service('main', {
      userInfo: vi.fn(async () => Promise.reject(new Error('HTTP 502'))) as unknown as LoginServiceDeps['userInfo'],
    })
    await expect(main.login.bootstrapAuthIfInfoToken()).resolves.toBe(false)
    expect(main.calls.alerts).toEqual(['auth:session_restore_failed'])
    expect(main.calls.lines).toEqual([['AUTH operation_failed', { stage: 'session_restore', reason_code: 'unknown' }, 'warn']])
    expect(errors).toHaveBeenCalledWith('根据 infoToken 恢复登录态失败:', expect.any(Error))
  })
})

describe('logout', () => {
  it('runs every step and sends both logout events even when nobody is logged in', () => {
    const { login } = service('panel')
    localStorage.setItem(LOGIN_CUID_STORAGE_KEY, 'c-1')
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, '{}')
    localStorage.setItem(SDK_USER_INFO_KEY, '{}')
    localStorage.setItem('overseas-oauth-pending-state', 'kept')
    login.logoutAccount()
    expect(localStorage.getItem(LOGIN_CUID_STORAGE_KEY)).toBeNull()
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
    expect(localStorage.getItem(SDK_USER_INFO_KEY)).toBeNull()
    expect(localStorage.getItem('overseas-oauth-pending-state')).toBe('kept')
    expect(world.page.map(([name, detail]) => [name, detail])).toEqual([
      ['plim-auth-cuid-updated', { cuid: null }],
      ['plim-auth-logout', undefined],
    ])
    expect(world.bus).toEqual(['plim-auth-logout'])
  })
})

describe('stored role choice', () => {
  it('counts unparsable text as none and keeps it; removes a record without servers', () => {
    const { login } = service('login')
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, '{broken')
    expect(login.hasPendingOverseasRoleSelect()).toBe(false)
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBe('{broken')
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, JSON.stringify({ servers: [], loginInfo: { cuid: 'c' } }))
    expect(login.restorePendingOverseasRoleSelect()).toBe(false)
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
  })

  const pending = PENDING_CHOICE

  it('is shown in the login window instead of opening the browser', async () => {
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, pending)
    const loginWindow = service('login')
    await loginWindow.login.handleForeignSDKLogin()
    expect(loginWindow.login.dialogs.showForeignRoleSelectDialog.value).toBe(true)
    expect(loginWindow.calls.browser).toEqual([])
    expect(loginWindow.calls.tracking).toEqual([])
    expect(world.bus).toEqual(['plim-login-overlay {"open":true}'])
  })

  it('is handed to the login window from another window', async () => {
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, pending)
    const panel = service('panel')
    await panel.login.handleForeignSDKLogin('fr')
    expect(panel.calls.openLogin).toEqual(['show'])
    expect(panel.calls.browser).toEqual([])
  })

  it.each([
    ['with a token cookie', { cookie: true, force: false }],
    ['with forceBrowser', { cookie: false, force: true }],
  ])('is not resumed %s: the browser opens', async (_name, { cookie, force }) => {
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, pending)
    if (cookie) setCookie('infoToken', 'tok', 7)
    const loginWindow = service('login')
    await loginWindow.login.handleForeignSDKLogin('de', { forceBrowser: force })
    expect(loginWindow.calls.tracking).toEqual(['fendral_login_click'])
    expect(loginWindow.calls.browser).toEqual([{ lang: 'de' }])
    expect(loginWindow.calls.binds).toBe(0)
    expect(world.bus).toEqual(['plim-login-overlay {"open":false}'])
    expect(loginWindow.calls.overlay).toEqual(['show', 'hide'])
  })

  it('a browser that cannot be opened is reported once', async () => {
    const errors = quiet()
    const loginWindow = service('login', { startOverseasBrowserLogin: () => Promise.reject(new Error('no browser')) })
    await loginWindow.login.handleForeignSDKLogin()
    expect(world.toasts).toEqual(['Busy.'])
    expect(loginWindow.calls.alerts).toEqual(['auth:overseas_login_failed'])
    expect(loginWindow.calls.lines[0]![1]).toEqual({ stage: 'browser_open', reason_code: 'unknown' })
    expect(errors).toHaveBeenCalledWith('Open overseas auth page failed:', expect.any(Error))
    expect(world.bus).toEqual(['plim-login-overlay {"open":false}'])
  })
})

describe('character switch', () => {
  it('sends the access token the main window holds in memory, and stores none', async () => {
    const main = service('main', {
      queryPlayer: vi.fn(async () => ok({ cuid: 'c-1', channelId: 4, items: [] })) as unknown as LoginServiceDeps['queryPlayer'],
    })
    await main.login.completeForeignBrowserLogin(callback())
    expect(getCookie('infoToken')).toBe('token-1')

    const panel = service('panel')
    await expect(panel.login.prepareForeignCharacterSwitch()).resolves.toBe(true)
    expect(panel.calls.query).toEqual([['c-1', 0, 'at-secret', 'Ann']])
    expect(JSON.parse(localStorage.getItem(PENDING_ROLE_SELECT_KEY)!).loginInfo).toEqual({
      cuid: 'c-1',
      puid: 'c-1',
      channelId: 12,
      userId: 'c-1',
      userName: 'Ann',
      accessToken: '',
    })
    expect(storageText()).not.toContain('at-secret')
  })

  it('falls back to the cached account id', async () => {
    localStorage.setItem(LOGIN_CUID_STORAGE_KEY, 'c-cached')
    const panel = service('panel', { requestAccessToken: async (cuid) => (cuid === 'c-cached' ? 'at-main' : null) })
    await expect(panel.login.prepareForeignCharacterSwitch()).resolves.toBe(true)
    expect(panel.calls.query).toEqual([['c-cached', 0, 'at-main', '']])
  })

  it('after a reload, with no access token held anywhere, runs the browser login again', async () => {
    world.store.updateUserInfo({ cuid: 'c-1' })
    localStorage.setItem(SDK_USER_INFO_KEY, JSON.stringify({ cuid: 'c-1', puid: 'c-1', userId: 'c-1', userName: 'Ann' }))
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, PENDING_CHOICE)
    const panel = service('panel')
    await expect(panel.login.prepareForeignCharacterSwitch()).resolves.toBe(false)
    expect(panel.calls.tokenRequests).toEqual(['c-1'])
    expect(panel.calls.query).toEqual([])
    expect(panel.calls.browser).toEqual([{ lang: 'en' }])
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
    expect(world.toasts).toEqual([])
  })

  it('without any account id toasts that there is no character', async () => {
    const panel = service('panel')
    await expect(panel.login.prepareForeignCharacterSwitch()).resolves.toBe(false)
    expect(world.toasts).toEqual(['t:server.noRole2'])
    expect(panel.calls.tracking).toEqual(['no_character'])
    expect(panel.calls.query).toEqual([])
  })

  it('without characters removes the choice and toasts', async () => {
    world.store.updateUserInfo({ cuid: 'c-1' })
    const panel = service('panel', {
      requestAccessToken: async () => 'at-main',
      queryPlayer: vi.fn(async () => ok({ items: [{ playerId: 1, serverId: ' ' }] })) as unknown as LoginServiceDeps['queryPlayer'],
    })
    await expect(panel.login.prepareForeignCharacterSwitch()).resolves.toBe(false)
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
    expect(world.toasts).toEqual(['t:server.noRole2'])
  })
})

describe('the external access token', () => {
  it('confirming a stored choice without it logs in nowhere and starts the browser login again', async () => {
    quiet()
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, PENDING_CHOICE)
    const loginWindow = service('login')
    expect(loginWindow.login.restorePendingOverseasRoleSelect()).toBe(true)
    const info = loginWindow.login.dialogs.foreignLoginInfo.value as ForeignLoginInfo
    const failure = await loginWindow.login.handleForeignLogin(info, 1, SERVER_A).catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(AccessTokenMissingError)
    expect(loginWindow.calls.login).toEqual([])
    expect(loginWindow.calls.alerts).toEqual(['auth:overseas_login_failed'])

    await loginWindow.login.restartOverseasLoginOnAuthError(failure)
    expect(loginWindow.calls.sleeps).toEqual([2500])
    expect(loginWindow.calls.browser).toEqual([{ lang: 'en' }])
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
  })

  it.each([
    ['in this window', () => fclearUserInfo()],
    ['in another window', () => localStorage.removeItem(SDK_USER_INFO_KEY)],
  ])('is forgotten at a logout %s', async (_name, logout) => {
    const main = service('main', { queryPlayer: vi.fn(async () => Promise.reject(new Error('offline'))) as never })
    quiet()
    await main.login.completeForeignBrowserLogin(callback())
    expect(heldExternalAccessToken('c-1')).toBe('at-secret')
    expect(heldExternalAccessToken('c-other')).toBeNull()
    logout()
    expect(heldExternalAccessToken('c-1')).toBeNull()
  })
})

describe('logout racing a login', () => {
  const FAR = String(Math.floor((Date.now() + 5 * 86_400_000) / 1000))
  type Gate = 'renewal' | 'userInfo' | 'clicks' | 'login'
  const INFO: ForeignLoginInfo = { cuid: 'c-1', puid: 'c-1', channelId: 0, userId: 'c-1', userName: '', accessToken: 'at' }

  /** A service whose step `gate` waits for the test; `entered` settles once the step was reached. */
  function gated(gate: Gate) {
    const open = deferred()
    const entered = deferred()
    const wait = async <T>(value: T): Promise<T> => {
      entered.resolve()
      await open.promise
      return value
    }
    setTokenRenewalRequest(gate === 'renewal' ? () => wait(true) : async () => true)
    const main = service('main', {
      userInfo: (gate === 'userInfo' ? () => wait(ok({ ...USER })) : async () => ok({ ...USER })) as never,
      restoreCumulativeClickAfterLogin: gate === 'clicks' ? () => wait(undefined) : async () => {},
      Login: (gate === 'login' ? () => wait(ok({ token: 't-new', expire_time: FAR })) : undefined) as never,
    })
    return { main, open, entered }
  }

  const steps: Array<[string, Gate, (login: ReturnType<typeof service>['login']) => Promise<unknown>]> = [
    ['a restore, while its token renewal runs', 'renewal', (l) => l.bootstrapAuthIfInfoToken()],
    ['a restore, while it reads the user record', 'userInfo', (l) => l.bootstrapAuthIfInfoToken()],
    ['a restore, while it reconciles the clicks', 'clicks', (l) => l.bootstrapAuthIfInfoToken()],
    ['afterLogin, while it reads the user record', 'userInfo', (l) => l.afterLogin(ok({ token: 't-new', expire_time: FAR }))],
    ['afterLogin, while it reconciles the clicks', 'clicks', (l) => l.afterLogin(ok({ token: 't-new', expire_time: FAR }))],
    ['a role login, while the service logs in', 'login', (l) => l.handleForeignLogin(INFO, 1, SERVER_A)],
  ]
  const logouts: Array<[string, (login: ReturnType<typeof service>['login']) => void]> = [
    ['in this window', (l) => l.logoutAccount()],
    [
      'in another window',
      () => {
        // What the other window's logout leaves in the shared cookies and storage.
        setCookie('infoToken', '', -1)
        setCookie('lastLoginTime', '', -1)
        localStorage.removeItem(LOGIN_CUID_STORAGE_KEY)
        localStorage.removeItem(SDK_USER_INFO_KEY)
      },
    ],
  ]

  describe.each(logouts)('a logout %s', (_where, logout) => {
    it.each(steps)('during %s leaves no half login', async (_name, gate, start) => {
      setCookie('infoToken', 'tok', 7)
      if (gate !== 'renewal') setCookie('lastLoginTime', FAR, 7)
      const { main, open, entered } = gated(gate)
      const outcome = start(main.login).then(
        (value) => ({ value }),
        (error: unknown) => ({ error }),
      )
      await entered.promise
      logout(main.login)
      open.resolve()
      const settled = await outcome

      if ('value' in settled) expect(settled.value).toBe(false)
      else expect(settled.error).toBeInstanceOf(LoginAbandonedError)
      expect(world.store.userInfo).toBeNull()
      expect(localStorage.getItem(LOGIN_CUID_STORAGE_KEY)).toBeNull()
      expect(getCookie('infoToken')).toBeNull()
      expect(getCookie('lastLoginTime')).toBeNull()
      expect(world.page.map(([name]) => name)).not.toContain('plim-auth-login-success')
      expect(world.bus).not.toContain('plim-auth-login-success')
      // Not a failure: nothing is reported or shown.
      expect(main.calls.alerts).toEqual([])
      expect(world.toasts).toEqual([])
    })
  })

  it('a login replaced by a newer one leaves the newer one alone', async () => {
    const gate = deferred()
    let reads = 0
    const main = service('main', {
      userInfo: (async () => {
        reads++
        if (reads === 1) await gate.promise
        return ok({ ...USER, cuid: reads === 1 ? 'c-old' : 'c-new' })
      }) as never,
    })
    const first = main.login.afterLogin(ok({ token: 't-1', expire_time: 1 })).catch((error: unknown) => error)
    await main.login.afterLogin(ok({ token: 't-2', expire_time: 1 }))
    gate.resolve()
    expect(await first).toBeInstanceOf(LoginAbandonedError)
    expect(getCookie('infoToken')).toBe('t-2')
    expect(world.store.userInfo).toMatchObject({ cuid: 'c-new' })
    expect(localStorage.getItem(LOGIN_CUID_STORAGE_KEY)).toBe('c-new')
    expect(world.bus).toEqual(['plim-auth-login-success'])
  })

  it('a new restore after a logout does not join the abandoned one', async () => {
    setCookie('infoToken', 'tok', 7)
    setCookie('lastLoginTime', FAR, 7)
    const gate = deferred()
    const entered = deferred()
    let reads = 0
    const main = service('main', {
      userInfo: (async () => {
        if (++reads === 1) {
          entered.resolve()
          await gate.promise
        }
        return ok({ ...USER })
      }) as never,
    })
    const abandoned = main.login.bootstrapAuthIfInfoToken()
    await entered.promise
    main.login.logoutAccount()
    setCookie('infoToken', 'tok-2', 7)
    setCookie('lastLoginTime', FAR, 7)
    await expect(main.login.bootstrapAuthIfInfoToken()).resolves.toBe(true)
    gate.resolve()
    await expect(abandoned).resolves.toBe(false)
    expect(world.store.userInfo).toMatchObject({ cuid: 'c-1' })
  })
})

describe('deep-link binding', () => {
  it('binds once, only in the main window', async () => {
    const main = service('main')
    await main.login.initLogin()
    await main.login.ensureOverseasAuthDeepLink()
    expect(main.calls.binds).toBe(1)
    expect(main.calls.answering).toBe(1)
    expect(main.login.overseasDeepLinkReady).toBe(true)
    const loginWindow = service('login')
    await loginWindow.login.initLogin()
    expect(loginWindow.calls.binds).toBe(0)
    expect(loginWindow.calls.answering).toBe(0)
    expect(loginWindow.login.overseasDeepLinkReady).toBe(false)
  })

  it('reports a refused callback and closes the overlays', async () => {
    const errors = quiet()
    const main = service('main')
    await main.login.initLogin()
    main.calls.handlers!.onError!(new Error('海外登录回调 state 无效或已过期'))
    expect(world.toasts).toEqual(['Busy.'])
    expect(main.calls.alerts).toEqual(['auth:overseas_callback_failed'])
    expect(main.calls.lines).toEqual([['AUTH operation_failed', { stage: 'deep_link_callback', reason_code: 'invalid_data' }, 'error']])
    expect(errors).toHaveBeenCalledWith('Overseas auth deep link error:', expect.any(Error))
    expect(world.bus).toEqual(['plim-login-overlay {"open":false}'])
    expect(main.calls.overlay).toEqual(['hide'])
  })
})

describe('role choice data', () => {
  it('groups two characters of one server and one of another, in first-seen order', () => {
    expect(
      buildForeignRoleSelectData([
        { playerId: 5, playerName: 'B', serverId: ` ${SERVER_B} ` },
        { playerId: 6, playerName: 'A1', serverId: SERVER_A },
        { playerId: 7, playerName: 'B2', serverId: SERVER_B },
        { playerId: 8, playerName: 'none', serverId: '' },
        null,
      ]),
    ).toEqual([
      {
        serverId: SERVER_B,
        name: SERVER_B,
        roles: [
          { id: '5', name: 'B', server_id: SERVER_B, role_id: '5' },
          { id: '7', name: 'B2', server_id: SERVER_B, role_id: '7' },
        ],
      },
      { serverId: SERVER_A, name: SERVER_A, roles: [{ id: '6', name: 'A1', server_id: SERVER_A, role_id: '6' }] },
    ])
  })

  it('a single character still makes a choice', () => {
    expect(buildForeignRoleSelectData([{ playerId: 1, playerName: 'K', serverId: 'x' }])).toHaveLength(1)
  })

  it.each([
    [[], { playerId: 0, serverId: '0' }],
    [undefined, { playerId: 0, serverId: '0' }],
    [[{ playerId: '42', serverId: '' }], { playerId: 42, serverId: '0' }],
    [[{ playerId: 'x', serverId: ' s ' }], { playerId: 0, serverId: ' s ' }],
  ])('login fields of %j', (items, fields) => {
    expect(pickLoginPlayerFields(items)).toEqual(fields)
  })
})
