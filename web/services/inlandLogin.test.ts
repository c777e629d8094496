import { afterEach, describe, expect, it, vi } from 'vitest'
import { createInlandLogin, type InlandLoginDeps } from './inlandLogin'

function setUp(items: unknown[] = [{ playerId: 42, serverId: 's1' }], generation = 1) {
  const log: string[] = []
  let success: (r: unknown) => void = () => {}
  const logins: unknown[][] = []
  let release: () => void = () => {}
  const deps: InlandLoginDeps = {
    sdk: {
      getInlandSdkInitGeneration: () => generation,
      isdkLoginSuccess: (handler) => void (success = handler),
      isdkLoginFailed: () => {},
      clearInlandLoginViewCloseHandler: () => void log.push('drop close handler'),
    },
    queryPlayer: (async (...args: unknown[]) => (log.push(`query ${JSON.stringify(args)}`), { code: 0, data: { cuid: 'c1', items, channelId: 7 } })) as never,
    Login: (async (...args: unknown[]) => {
      logins.push(args)
      await new Promise<void>((resolve) => (release = resolve))
      return { code: 0, data: { token: 't' } }
    }) as never,
    afterLogin: async () => void log.push('after login'),
    setSdkPlayerQuery: () => {},
    persistLoginCuid: () => {},
    markTrackLoginMethod: () => void log.push('mark fendral'),
    reportNoCharacter: () => void log.push('no character'),
    showApiErrorToast: () => void log.push('error toast'),
    reportAlert: (key) => void log.push(`alert ${key}`),
    logDiagnostic: () => {},
    dispatchLoginOverlayOpen: (open) => void log.push(`overlay ${open}`),
  }
  const binder = createInlandLogin(deps)
  binder.handleInlandSDKLogin()
  const settle = async () => {
    for (let i = 0; i < 10; i += 1) await Promise.resolve()
  }
  return { log, logins, fire: (r: unknown) => success(r), release: () => release(), settle, binder }
}

afterEach(() => vi.restoreAllMocks())

describe('the domestic script login', () => {
  it('queries the characters and logs in with the first; a second success meanwhile is ignored', async () => {
    const t = setUp()
    t.fire({ cuid: ' c1 ', token: 'tok', username: 'Ann', sdk_openid: 'open-1' })
    t.fire({ cuid: 'c2', token: 'x', username: 'B', sdk_openid: 'o' })
    await t.settle()
    t.release()
    await t.settle()
    expect(t.logins).toEqual([['c1', 'open-1', 7, 'open-1', 'Ann', 'tok', 'sdk', 42, 's1', 1]])
    expect(t.log).toEqual(['drop close handler', 'query ["c1",1,"tok","Ann"]', 'mark fendral', 'after login', 'overlay false'])
  })

  it('an account without characters logs in with 0 and "0" and tracks it', async () => {
    const t = setUp([])
    t.fire({ cuid: 'c1', token: 'tok', username: 'Ann', sdk_openid: 'o' })
    await t.settle()
    t.release()
    await t.settle()
    expect(t.logins[0]!.slice(7, 9)).toEqual([0, '0'])
    expect(t.log).toContain('no character')
  })

  it('a login without cuid fails with the toast and the alert, and nothing is sent', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const t = setUp()
    t.fire({ token: 'tok' })
    await t.settle()
    expect(t.logins).toEqual([])
    expect(t.log).toEqual(['drop close handler', 'error toast', 'alert auth:inland_login_failed', 'overlay false'])
  })

  it('binds nothing before the script is initialised', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const t = setUp([], 0)
    t.fire({ cuid: 'c1' })
    expect(t.log).toEqual([])
  })
})
