import { describe, expect, it, vi } from 'vitest'
import { setCookie } from '../../shell/cookie'
import type { LoginServiceDeps } from './deps'
import { loginWorldPerTest, quiet, service, world } from './loginWorld.fake'
import { bootstrapAuthIfInfoToken, hydrateAuthStoreFromCookies } from './restore'

loginWorldPerTest()

describe('restoring a login from the cookie', () => {
  it('shares one restore between concurrent callers', async () => {
    setCookie('infoToken', 'tok', 7)
    setCookie('lastLoginTime', String(Date.now() + 5 * 86_400_000), 7)
    localStorage.setItem('nolumoxle-user-info-cache', '{}')
    const main = service('main')
    const [a, b] = await Promise.all([bootstrapAuthIfInfoToken(main.login), bootstrapAuthIfInfoToken(main.login)])
    expect([a, b]).toEqual([true, true])
    expect(main.calls.userInfo).toBe(1)
    expect(world.page.filter(([name]) => name === 'plim-auth-login-success')).toHaveLength(1)
    expect(world.bus).toEqual([])
    expect(localStorage.getItem('nolumoxle-user-info-cache')).toBeNull()
  })

  it('answers false without the cookie and sends nothing', async () => {
    const main = service('main')
    await expect(bootstrapAuthIfInfoToken(main.login)).resolves.toBe(false)
    expect(main.calls.userInfo).toBe(0)
  })

  it('restores without the page event when asked', async () => {
    setCookie('infoToken', 'tok', 7)
    setCookie('lastLoginTime', String(Date.now() + 5 * 86_400_000), 7)
    const main = service('main')
    await expect(bootstrapAuthIfInfoToken(main.login, { emitLoginSuccess: false })).resolves.toBe(true)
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
    await expect(bootstrapAuthIfInfoToken(main.login)).resolves.toBe(false)
    expect(main.calls.alerts).toEqual(['auth:session_restore_failed'])
    expect(main.calls.lines).toEqual([['AUTH operation_failed', { stage: 'session_restore', reason_code: 'unknown' }, 'warn']])
    expect(errors).toHaveBeenCalledWith('根据 infoToken 恢复登录态失败:', expect.any(Error))
  })

  it('hydrating from the cookies rejects without one, and restores with one without the page event', async () => {
    const main = service('main')
    await expect(hydrateAuthStoreFromCookies(main.login)).rejects.toThrow('缺少 infoToken')
    expect(main.calls.userInfo).toBe(0)
    setCookie('infoToken', 'tok', 7)
    setCookie('lastLoginTime', String(Date.now() + 5 * 86_400_000), 7)
    await hydrateAuthStoreFromCookies(main.login)
    expect(world.store.userInfo).toMatchObject({ id: 7 })
    expect(world.page.filter(([name]) => name === 'plim-auth-login-success')).toEqual([])
    expect(main.calls.alerts).toEqual([])
  })
})
