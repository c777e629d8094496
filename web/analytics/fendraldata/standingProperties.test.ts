import { expect, it } from 'vitest'
import { started, useFreshPage } from './instance.fake'

useFreshPage()

it('merges super properties: new keys added, repeated keys replaced', () => {
  const sdk = started()
  sdk.setSuperProperties({ a: 1 })
  sdk.setSuperProperties({ b: 2, a: 3 })
  expect(sdk.getSuperProperties()).toEqual({ a: 3, b: 2 })
})
