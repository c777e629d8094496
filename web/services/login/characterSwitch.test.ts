import { describe, expect, it, vi } from 'vitest'
import { getCookie } from '../../shell/cookie'
import { LOGIN_CUID_STORAGE_KEY, PENDING_ROLE_SELECT_KEY, SDK_USER_INFO_KEY } from '../authSession'
import { completeForeignBrowserLogin } from './browserCallback'
import { prepareForeignCharacterSwitch } from './characterSwitch'
import type { LoginServiceDeps } from './deps'
import { PENDING_CHOICE, callback, loginWorldPerTest, ok, service, storageText, world } from './loginWorld.fake'

loginWorldPerTest()

describe('character switch', () => {
  it('sends the access token the main window holds in memory, and stores none', async () => {
    const main = service('main', {
      queryPlayer: vi.fn(async () => ok({ cuid: 'c-1', channelId: 4, items: [] })) as unknown as LoginServiceDeps['queryPlayer'],
    })
    await completeForeignBrowserLogin(main.login, callback())
    expect(getCookie('infoToken')).toBe('token-1')

    const panel = service('panel')
    await expect(prepareForeignCharacterSwitch(panel.login)).resolves.toBe(true)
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
    await expect(prepareForeignCharacterSwitch(panel.login)).resolves.toBe(true)
    expect(panel.calls.query).toEqual([['c-cached', 0, 'at-main', '']])
  })

  it('after a reload, with no access token held anywhere, runs the browser login again', async () => {
    world.store.updateUserInfo({ cuid: 'c-1' })
    localStorage.setItem(SDK_USER_INFO_KEY, JSON.stringify({ cuid: 'c-1', puid: 'c-1', userId: 'c-1', userName: 'Ann' }))
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, PENDING_CHOICE)
    const panel = service('panel')
    await expect(prepareForeignCharacterSwitch(panel.login)).resolves.toBe(false)
    expect(panel.calls.tokenRequests).toEqual(['c-1'])
    expect(panel.calls.query).toEqual([])
    expect(panel.calls.browser).toEqual([{ lang: 'en' }])
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
    expect(world.toasts).toEqual([])
  })

  it('without any account id toasts that there is no character', async () => {
    const panel = service('panel')
    await expect(prepareForeignCharacterSwitch(panel.login)).resolves.toBe(false)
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
    await expect(prepareForeignCharacterSwitch(panel.login)).resolves.toBe(false)
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
    expect(world.toasts).toEqual(['t:server.noRole2'])
  })
})
