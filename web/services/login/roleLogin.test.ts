import { describe, expect, it, vi } from 'vitest'
import { getCookie } from '../../shell/cookie'
import { ApiBusinessError } from '../apiErrors'
import { PENDING_ROLE_SELECT_KEY, type ForeignLoginInfo } from '../authSession'
import { restartOverseasLoginOnAuthError } from './browserLogin'
import type { LoginServiceDeps } from './deps'
import { PENDING_CHOICE, SERVER_A, loginWorldPerTest, quiet, service, world } from './loginWorld.fake'
import { restorePendingOverseasRoleSelect } from './roleDialog'
import { handleForeignLogin } from './roleLogin'
import { AccessTokenMissingError } from './state'

loginWorldPerTest()

describe('the service login with a character', () => {
  it('clears the token cookies when the user record cannot be read after them', async () => {
    quiet()
    const gone = new ApiBusinessError(-1, '响应缺少 data')
    const loginWindow = service('login', {
      userInfo: vi.fn(async () => ({ code: 0, data: null })) as unknown as LoginServiceDeps['userInfo'],
    })
    const info: ForeignLoginInfo = { cuid: 'c-1', puid: 'c-1', channelId: 0, userId: 'c-1', userName: '', accessToken: 'at' }
    await expect(handleForeignLogin(loginWindow.login, info, 1, 's')).rejects.toMatchObject({ code: gone.code, message: gone.message })
    expect(getCookie('infoToken')).toBeNull()
    expect(getCookie('lastLoginTime')).toBeNull()
    expect(world.store.userInfo).toBeNull()
    expect(world.bus).not.toContain('plim-auth-login-success')
    expect(loginWindow.calls.alerts).toEqual(['auth:overseas_login_failed'])
  })

  it('confirming a stored choice without the external access token logs in nowhere and starts the browser login again', async () => {
    quiet()
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, PENDING_CHOICE)
    const loginWindow = service('login')
    expect(restorePendingOverseasRoleSelect(loginWindow.login)).toBe(true)
    const info = loginWindow.login.dialogs.foreignLoginInfo.value as ForeignLoginInfo
    const failure = await handleForeignLogin(loginWindow.login, info, 1, SERVER_A).catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(AccessTokenMissingError)
    expect(loginWindow.calls.login).toEqual([])
    expect(loginWindow.calls.alerts).toEqual(['auth:overseas_login_failed'])

    await restartOverseasLoginOnAuthError(loginWindow.login, failure)
    expect(loginWindow.calls.sleeps).toEqual([2500])
    expect(loginWindow.calls.browser).toEqual([{ lang: 'en' }])
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
  })
})
