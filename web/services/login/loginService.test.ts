import { describe, expect, it } from 'vitest'
import { getCookie, setCookie } from '../../shell/cookie'
import { LOGIN_CUID_STORAGE_KEY, PENDING_ROLE_SELECT_KEY, SDK_USER_INFO_KEY, logoutAccount, type ForeignLoginInfo } from '../authSession'
import { SERVER_A, USER, deferred, loginWorldPerTest, ok, recordingDeps, world } from './loginWorld.fake'
import { setTokenRenewalRequest } from '../tokenRenewal'
import { LoginAbandonedError, createLoginService, type LoginServiceDeps } from './loginService'

loginWorldPerTest()

/** The login service of window `label` over recording collaborators. */
function service(label = 'main', overrides: Partial<LoginServiceDeps> = {}) {
  const { deps, calls } = recordingDeps(label, overrides)
  return { login: createLoginService(deps), calls }
}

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
    ['in this window', () => logoutAccount()],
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
    logoutAccount()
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
})
