import { describe, expect, it, vi } from 'vitest'
import { getCookie, setCookie } from '../../shell/cookie'
import { LOGIN_CUID_STORAGE_KEY, PENDING_ROLE_SELECT_KEY } from '../authSession'
import { afterLogin } from './completion'
import type { LoginServiceDeps } from './deps'
import { PENDING_CHOICE, loginWorldPerTest, ok, service, world } from './loginWorld.fake'

loginWorldPerTest()

describe('completing a login', () => {
  it('drops the user record and cached account id again when the click reconciliation fails, and tells every window', async () => {
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, PENDING_CHOICE)
    const loginWindow = service('login', { restoreCumulativeClickAfterLogin: () => Promise.reject(new Error('disk')) })
    await expect(afterLogin(loginWindow.login, ok({ token: 't', expire_time: 1 }))).rejects.toThrow('disk')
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
    await expect(afterLogin(main.login, reply as never)).rejects.toMatchObject({ code: -1, message: '响应缺少 data' })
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
    await afterLogin(main.login, ok({ token: 't', expire_time: 1 }))
    expect(localStorage.getItem(LOGIN_CUID_STORAGE_KEY)).toBe(cached ?? 'c-earlier')
    const updates = world.page.filter(([name]) => name === 'plim-auth-cuid-updated')
    expect(updates).toEqual(cached === null ? [] : [['plim-auth-cuid-updated', { cuid: cached }]])
  })
})
