import { expect, it } from 'vitest'
import { lastItem, started, useFreshPage } from './instance.fake'

useFreshPage()

it('carries #account_id after a login and drops it after a logout', () => {
  const sdk = started()
  sdk.login(42)
  sdk.track('with_account')
  expect(Object.keys(lastItem())).toEqual(['#type', '#time', '#distinct_id', '#account_id', '#event_name', 'properties'])
  expect(lastItem()['#account_id']).toBe('42')
  sdk.logout(true)
  sdk.track('without')
  expect(lastItem()).not.toHaveProperty('#account_id')
  expect(lastItem()['#distinct_id']).not.toBe(sdk.getDeviceId())
})

it.each([
  ['a number is stored as its text', {}, 7, '7', 1],
  ['a blank text is told but not stored', {}, '  ', null, 1],
  ['an object is refused in strict mode', { strict: true }, {}, null, 0],
  ['the current id again changes and tells nothing', {}, 'current', 'current', 0],
])('setDistinctId: %s', (_name, config, given, stored, told) => {
  const sdk = started(config)
  sdk.setDistinctId('current')
  const before = sdk.getDistinctId()
  const heard: unknown[] = []
  sdk.registerAnalyticsObserver((_event, detail) => heard.push(detail.distinctId))
  sdk.setDistinctId(given as string)
  expect(sdk.getDistinctId()).toBe(stored ?? before)
  expect(heard).toEqual(Array(told).fill(stored ?? before))
})
