import { expect, it } from 'vitest'
import { started, useFreshPage } from './instance.fake'

useFreshPage()

it('initInstance: a named instance on the master with the master device id and no persistence', () => {
  const master = started()
  const named = master.initInstance('second', { appId: 'ffffffffffffffffffffffffffffffff' })!
  expect(named.getDeviceId()).toBe(master.getDeviceId())
  expect((master as unknown as Record<string, unknown>).second).toBe(named)
  expect(localStorage.getItem('FendralDataJSSDK_second_cross')).toBeNull()
  expect(named.initInstance('third')).toBeUndefined()
})
