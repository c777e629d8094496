import { describe, expect, it } from 'vitest'
import { setCookie } from '../../shell/cookie'
import { PENDING_ROLE_SELECT_KEY } from '../authSession'
import { handleForeignSDKLogin } from './browserLogin'
import { PENDING_CHOICE, loginWorldPerTest, quiet, service, world } from './loginWorld.fake'

loginWorldPerTest()

describe('starting the browser login', () => {
  const pending = PENDING_CHOICE

  it('is shown in the login window instead of opening the browser', async () => {
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, pending)
    const loginWindow = service('login')
    await handleForeignSDKLogin(loginWindow.login)
    expect(loginWindow.login.dialogs.showForeignRoleSelectDialog.value).toBe(true)
    expect(loginWindow.calls.browser).toEqual([])
    expect(loginWindow.calls.tracking).toEqual([])
    expect(world.bus).toEqual(['plim-login-overlay {"open":true}'])
  })

  it('is handed to the login window from another window', async () => {
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, pending)
    const panel = service('panel')
    await handleForeignSDKLogin(panel.login, 'fr')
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
    await handleForeignSDKLogin(loginWindow.login, 'de', { forceBrowser: force })
    expect(loginWindow.calls.tracking).toEqual(['fendral_login_click'])
    expect(loginWindow.calls.browser).toEqual([{ lang: 'de' }])
    expect(loginWindow.calls.binds).toBe(0)
    expect(world.bus).toEqual(['plim-login-overlay {"open":false}'])
    expect(loginWindow.calls.overlay).toEqual(['show', 'hide'])
  })

  it('a browser that cannot be opened is reported once', async () => {
    const errors = quiet()
    const loginWindow = service('login', { startOverseasBrowserLogin: () => Promise.reject(new Error('no browser')) })
    await handleForeignSDKLogin(loginWindow.login)
    expect(world.toasts).toEqual(['Busy.'])
    expect(loginWindow.calls.alerts).toEqual(['auth:overseas_login_failed'])
    expect(loginWindow.calls.lines[0]![1]).toEqual({ stage: 'browser_open', reason_code: 'unknown' })
    expect(errors).toHaveBeenCalledWith('Open overseas auth page failed:', expect.any(Error))
    expect(world.bus).toEqual(['plim-login-overlay {"open":false}'])
  })
})
