import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { LOGIN_CUID_STORAGE_KEY, PENDING_ROLE_SELECT_KEY, SDK_USER_INFO_KEY } from './keys'
import { createLocalLoginStore } from './localLoginStore'
import { logoutAccount } from './logout'
import { configureAuthSession, resetAuthSession } from './state'

/** The page and bus events this window sent. */
const world = { page: [] as Array<[string, unknown]>, bus: [] as string[] }

beforeEach(() => {
  localStorage.clear()
  Object.assign(world, { page: [], bus: [] })
  configureAuthSession({
    store: createLocalLoginStore(),
    emitBus: async (event, payload) => void world.bus.push(payload === undefined ? event : `${event} ${JSON.stringify(payload)}`),
    dispatchPageEvent: (name, detail) => void world.page.push([name, detail]),
  })
})

afterEach(() => resetAuthSession())

describe('logout', () => {
  it('runs every step and sends both logout events even when nobody is logged in', () => {
    localStorage.setItem(LOGIN_CUID_STORAGE_KEY, 'c-1')
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, '{}')
    localStorage.setItem(SDK_USER_INFO_KEY, '{}')
    localStorage.setItem('overseas-oauth-pending-state', 'kept')
    logoutAccount()
    expect(localStorage.getItem(LOGIN_CUID_STORAGE_KEY)).toBeNull()
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
    expect(localStorage.getItem(SDK_USER_INFO_KEY)).toBeNull()
    expect(localStorage.getItem('overseas-oauth-pending-state')).toBe('kept')
    expect(world.page.map(([name, detail]) => [name, detail])).toEqual([
      ['plim-auth-cuid-updated', { cuid: null }],
      ['plim-auth-logout', undefined],
    ])
    expect(world.bus).toEqual(['plim-auth-logout'])
  })
})
