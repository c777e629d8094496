import { describe, expect, it } from 'vitest'
import { ensureOverseasAuthDeepLink } from './deepLink'
import { callback, loginWorldPerTest, quiet, service, world } from './loginWorld.fake'

loginWorldPerTest()

describe('deep-link binding', () => {
  it('reports a refused callback and closes the overlays', async () => {
    const errors = quiet()
    const main = service('main')
    await ensureOverseasAuthDeepLink(main.login)
    main.calls.handlers!.onError!(new Error('海外登录回调 state 无效或已过期'))
    expect(world.toasts).toEqual(['Busy.'])
    expect(main.calls.alerts).toEqual(['auth:overseas_callback_failed'])
    expect(main.calls.lines).toEqual([['AUTH operation_failed', { stage: 'deep_link_callback', reason_code: 'invalid_data' }, 'error']])
    expect(errors).toHaveBeenCalledWith('Overseas auth deep link error:', expect.any(Error))
    expect(world.bus).toEqual(['plim-login-overlay {"open":false}'])
    expect(main.calls.overlay).toEqual(['hide'])
  })

  it("hands the external page's answer to the browser login's completion", async () => {
    const main = service('main')
    await ensureOverseasAuthDeepLink(main.login)
    expect(main.login.flags.overseasDeepLinkReady).toBe(true)
    await main.calls.handlers!.onSuccess(callback())
    expect(main.calls.query).toEqual([['c-1', 0, 'at-secret', 'Ann']])
    expect(main.calls.openLogin).toEqual(['show'])
    expect(world.bus).toEqual(['plim-login-overlay {"open":true}'])
  })
})
