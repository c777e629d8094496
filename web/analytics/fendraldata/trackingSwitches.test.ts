import { expect, it } from 'vitest'
import { ID_FORM, images, started, useFreshPage } from './instance.fake'

useFreshPage()

it('paused: track and setSuperProperties change nothing and the device id still answers; stop clears', () => {
  const sdk = started()
  sdk.setSuperProperties({ kept: 1 })
  sdk.setTrackStatus({ status: 'pause' })
  sdk.track('ignored')
  sdk.setSuperProperties({ other: 2 })
  expect(images).toHaveLength(0)
  expect(sdk.getSuperProperties()).toEqual({ kept: 1 })
  expect(sdk.getDeviceId()).toMatch(ID_FORM)
  sdk.setTrackStatus({ status: 'normal' })
  sdk.track('again')
  expect(images).toHaveLength(1)
  sdk.optOutTracking()
  expect(sdk.getSuperProperties()).toEqual({})
  sdk.track('stopped')
  expect(images).toHaveLength(1)
  sdk.optInTracking()
  sdk.track('back')
  expect(images).toHaveLength(2)
})

it('observers hear each enqueued item and account change', () => {
  const sdk = started()
  const heard: string[] = []
  sdk.registerAnalyticsObserver((event) => heard.push(event))
  sdk.login('u1')
  sdk.track('observed')
  expect(heard).toEqual(['onAccountChanged', 'onDataEnqueue'])
})
