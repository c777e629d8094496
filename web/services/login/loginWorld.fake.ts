// The login flows' tests' world: a local store, the bus and page events and
// toasts as recorded lists, and every collaborator of the service a recorded
// fake (the window label chosen per test).

import { afterEach, beforeEach, vi } from 'vitest'
import { setCookie } from '../../shell/cookie'
import { configureAuthSession, createLocalLoginStore, fclearUserInfo, heldExternalAccessToken, resetAuthSession, type LoginStore } from '../authSession'
import { setErrorTextLookup } from '../errcode'
import type { OverseasAuthCallback, ForeignAuthHandlers } from '../foreignAuth'
import { setToastPresenter } from '../toast/presenter'
import { setTokenRenewalRequest } from '../tokenRenewal'
import { defaultLoginDeps, type LoginServiceDeps } from './deps'
import { createLoginState } from './state'
import { loginSteps } from './steps'

export const ok = <T>(data: T) => ({ code: 0, message: 'success', request_id: 'r', data })
export const SERVER_A = '591d6af3a3090d8ea00d8f86cf6d7501'
export const SERVER_B = '6eb2a235b30d05efd77bedb5cf60999e'
export const USER = { id: 7, cuid: 'c-1', nickname: 'Ann', total_click_count: '120', total_click_consume: 3 }

export interface World {
  store: LoginStore
  toasts: string[]
  bus: string[]
  page: Array<[string, unknown]>
}

/** This test's world, made anew before each test by `loginWorldPerTest`. */
export const world: World = { store: createLocalLoginStore(), toasts: [], bus: [], page: [] }

export function loginWorldPerTest(): void {
  beforeEach(() => {
    localStorage.clear()
    Object.assign(world, { store: createLocalLoginStore(), toasts: [], bus: [], page: [] })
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
}

/** Collaborators for a login service in window `label` that record what they are asked. */
export function recordingDeps(label = 'main', overrides: Partial<LoginServiceDeps> = {}) {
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
    handlers: null as ForeignAuthHandlers | null,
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
  return { deps, calls }
}

/** The login state of a window `label` over recording collaborators, as the service builds it. */
export function service(label = 'main', overrides: Partial<LoginServiceDeps> = {}) {
  const { deps, calls } = recordingDeps(label, overrides)
  return { login: createLoginState({ ...defaultLoginDeps(), ...deps }, loginSteps), calls }
}

export const callback = (fields: Partial<OverseasAuthCallback> = {}): OverseasAuthCallback => ({
  state: 's',
  accessToken: 'at-secret',
  cuid: 'c-1',
  puid: 'c-1',
  userId: 'c-1',
  userName: 'Ann',
  ...fields,
})

export function storageText(): string {
  return Object.keys(localStorage)
    .map((key) => `${key}=${localStorage.getItem(key)}`)
    .join('\n')
}

export const quiet = () => vi.spyOn(console, 'error').mockImplementation(() => {})

export const PENDING_CHOICE = JSON.stringify({
  servers: [{ serverId: SERVER_A, name: SERVER_A, roles: [{ id: '1', name: 'K', server_id: SERVER_A, role_id: '1' }] }],
  loginInfo: { cuid: 'c-1', puid: 'c-1', channelId: 0, userId: 'c-1', userName: '', accessToken: '' },
})

export function deferred<T = void>() {
  let resolve: (value: T) => void = () => {}
  const promise = new Promise<T>((done) => (resolve = done))
  return { promise, resolve }
}
