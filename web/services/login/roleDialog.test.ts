import { describe, expect, it } from 'vitest'
import { PENDING_ROLE_SELECT_KEY, hasPendingOverseasRoleSelect } from '../authSession'
import { PENDING_CHOICE, loginWorldPerTest, service } from './loginWorld.fake'
import { closeForeignRoleSelectDialog, restorePendingOverseasRoleSelect } from './roleDialog'

loginWorldPerTest()

describe('stored role choice', () => {
  it('counts unparsable text as none and keeps it; removes a record without servers', () => {
    const { login } = service('login')
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, '{broken')
    expect(hasPendingOverseasRoleSelect()).toBe(false)
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBe('{broken')
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, JSON.stringify({ servers: [], loginInfo: { cuid: 'c' } }))
    expect(restorePendingOverseasRoleSelect(login)).toBe(false)
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBeNull()
  })

  it.each([
    ['keeps the stored choice', {}, PENDING_CHOICE],
    ['with clearPending forgets it', { clearPending: true }, null],
  ])('closing the dialog empties it and %s', (_name, options, stored) => {
    localStorage.setItem(PENDING_ROLE_SELECT_KEY, PENDING_CHOICE)
    const { login } = service('login')
    expect(restorePendingOverseasRoleSelect(login)).toBe(true)
    expect(login.dialogs.foreignServerList.value).toHaveLength(1)
    closeForeignRoleSelectDialog(login, options)
    expect(login.dialogs.showForeignRoleSelectDialog.value).toBe(false)
    expect(login.dialogs.foreignServerList.value).toEqual([])
    expect(login.dialogs.foreignLoginInfo.value).toBeNull()
    expect(localStorage.getItem(PENDING_ROLE_SELECT_KEY)).toBe(stored)
  })
})
