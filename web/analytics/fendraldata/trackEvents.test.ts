import { expect, it, vi } from 'vitest'
import { images, lastItem, started, useFreshPage } from './instance.fake'

useFreshPage()

it('update, overwrite and first events carry their ids; user records only their own properties', () => {
  const sdk = started()
  sdk.trackUpdate({ eventName: 'upd', eventId: 'e1', properties: { a: 1 } })
  expect(lastItem()['#type']).toBe('track_update')
  expect(lastItem()['#event_id']).toBe('e1')
  sdk.trackOverwrite({ eventName: 'ovr', eventId: 'e2' })
  expect(lastItem()['#type']).toBe('track_overwrite')
  sdk.trackFirst({ eventName: 'first' })
  expect(lastItem()['#first_check_id']).toBe(sdk.getDeviceId())
  sdk.userSet({ level: 3 })
  expect(lastItem()).toMatchObject({ '#type': 'user_set', properties: { level: 3 } })
  expect(Object.keys(lastItem())).toEqual(['#type', '#time', '#distinct_id', 'properties'])
  sdk.userUnset('level')
  expect(lastItem().properties).toEqual({ level: 0 })
  sdk.userAdd('coins')
  expect(lastItem().properties).toEqual({ coins: 1 })
  sdk.userDel()
  expect(lastItem()).toMatchObject({ '#type': 'user_del', properties: {} })
})

it.each([
  ['an event name of 51 characters', 'e'.repeat(51), {}],
  ['a property key "#device_id"', 'ok_name', { '#device_id': 'x' }],
])('non-strict: %s warns and is sent; strict: not sent', (_name, eventName, properties) => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
  started({ showLog: 'on' }).track(eventName, properties)
  expect(images).toHaveLength(1)
  expect(warn).toHaveBeenCalled()
  started({ strict: true }).track(eventName, properties)
  expect(images).toHaveLength(1)
})

it('a name in disableEventList sends and prints nothing', () => {
  const spies = [vi.spyOn(console, 'log'), vi.spyOn(console, 'warn'), vi.spyOn(console, 'error')]
  const sdk = started({ disableEventList: ['muted'], showLog: 'on' })
  for (const spy of spies) spy.mockClear()
  sdk.track('muted')
  expect(images).toHaveLength(0)
  for (const spy of spies) expect(spy).not.toHaveBeenCalled()
})
