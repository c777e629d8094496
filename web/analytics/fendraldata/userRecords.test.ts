import { expect, it, vi } from 'vitest'
import type { FDAnalytics } from './FDAnalytics'
import { images, lastItem, started, useFreshPage } from './instance.fake'

useFreshPage()

it.each([
  ['userSetOnce', (sdk: FDAnalytics) => sdk.userSetOnce({ a: 1 }), 'user_setOnce', { a: 1 }],
  ['userAppend', (sdk: FDAnalytics) => sdk.userAppend({ list: ['x'] }), 'user_append', { list: ['x'] }],
  ['userUniqAppend', (sdk: FDAnalytics) => sdk.userUniqAppend({ list: ['y'] }), 'user_uniq_append', { list: ['y'] }],
  ['userAdd of numbers', (sdk: FDAnalytics) => sdk.userAdd({ coins: 2 }), 'user_add', { coins: 2 }],
  ['userDelete', (sdk: FDAnalytics) => sdk.userDelete(), 'user_del', {}],
])('%s sends its own record type with its own properties', (_name, call, type, properties) => {
  call(started())
  expect(lastItem()).toMatchObject({ '#type': type })
  expect(lastItem().properties).toEqual(properties)
})

it('userAdd of a value that is no number warns and sends it; strict mode drops it', () => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
  started({ showLog: 'on' }).userAdd({ coins: 'many' })
  expect(warn.mock.calls.flat().join(' ')).toContain('userAdd: the values of the properties must be numbers')
  expect(lastItem().properties).toEqual({ coins: 'many' })
  started({ strict: true }).userAdd({ coins: 'many' })
  expect(images).toHaveLength(1)
})
