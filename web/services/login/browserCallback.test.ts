import { describe, expect, it, vi } from 'vitest'
import { getCookie, setCookie } from '../../shell/cookie'
import { ApiBusinessError } from '../apiErrors'
import {
  LOGIN_CUID_STORAGE_KEY,
  PENDING_ROLE_SELECT_KEY,
  SDK_USER_INFO_KEY,
  SDK_USER_TOKEN_KEY,
  fclearUserInfo,
  heldExternalAccessToken,
  type ForeignLoginInfo,
} from '../authSession'
import { completeForeignBrowserLogin } from './browserCallback'
import type { LoginServiceDeps } from './deps'
import { SERVER_A, SERVER_B, callback, loginWorldPerTest, ok, quiet, service, storageText, world } from './loginWorld.fake'
import { closeForeignRoleSelectDialog, restorePendingOverseasRoleSelect } from './roleDialog'
import { handleForeignLogin } from './roleLogin'

loginWorldPerTest()

describe('browser login callback', () => {
  it('with characters: stores the role choice, asks for the login window, and the login window logs in', async () => {
    const main = service('main')
    await completeForeignBrowserLogin(main.login, callback())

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
    expect(restorePendingOverseasRoleSelect(loginWindow.login)).toBe(true)
    const dialogs = loginWindow.login.dialogs
    expect(dialogs.showForeignRoleSelectDialog.value).toBe(true)
    expect(dialogs.foreignServerList.value.map((s) => [s.serverId, s.roles.map((r) => r.name)])).toEqual([
      [SERVER_A, ['Knight', 'Rogue']],
      [SERVER_B, ['Mage']],
    ])
    const info = dialogs.foreignLoginInfo.value as ForeignLoginInfo
    expect(info).toEqual({ cuid: 'c-1', puid: 'c-1', channelId: 12, userId: 'c-1', userName: 'Ann', accessToken: '' })

    await handleForeignLogin(loginWindow.login, info, 1002, SERVER_B)
    expect(loginWindow.calls.tokenRequests).toEqual(['c-1'])
    closeForeignRoleSelectDialog(loginWindow.login, { clearPending: true })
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
    await completeForeignBrowserLogin(main.login, callback())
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
    await completeForeignBrowserLogin(main.login, input)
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
    await completeForeignBrowserLogin(main.login, callback())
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
    await completeForeignBrowserLogin(main.login, callback())
    expect(main.calls.sleeps).toEqual([])
    expect(main.calls.browser).toEqual([])
    expect(main.calls.alerts).toEqual(['auth:overseas_callback_failed'])
  })

  it.each([
    ['in this window', () => fclearUserInfo()],
    ['in another window', () => localStorage.removeItem(SDK_USER_INFO_KEY)],
  ])('the access token it brings is forgotten at a logout %s', async (_name, logout) => {
    const main = service('main', { queryPlayer: vi.fn(async () => Promise.reject(new Error('offline'))) as never })
    quiet()
    await completeForeignBrowserLogin(main.login, callback())
    expect(heldExternalAccessToken('c-1')).toBe('at-secret')
    expect(heldExternalAccessToken('c-other')).toBeNull()
    logout()
    expect(heldExternalAccessToken('c-1')).toBeNull()
  })
})
