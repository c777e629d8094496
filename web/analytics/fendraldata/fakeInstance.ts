// The tests' started instance: before each test a page with empty storage,
// no other pages to settle the device id with, and images that record what
// they were sent; the records those images carried.

import { vi } from 'vitest'
import type { FendralDataConfig } from './config'
import { FDAnalytics } from './FDAnalytics'
import { librarySettings } from './librarySettings'
import { decodeQuery, installFakeImages, type FakeImage } from './testSupport'

export const APP_ID = '0123456789abcdef0123456789abcdef'
export const BASE: FendralDataConfig = { appId: APP_ID, serverUrl: 'https://Collector.Example/any/path', showLog: false }
export const STORE = 'FendralDataJSSDK_cross'
export const ID_FORM = /^[0-9a-f]+-0[0-9a-f]*-[-0-9a-f]+-[0-9a-f]+-[0-9a-f]+$/

export function started(config: FendralDataConfig = {}): FDAnalytics {
  const sdk = new FDAnalytics()
  sdk.init({ ...BASE, ...config })
  return sdk
}

/** For `beforeEach`: the images the page will send. */
export function freshPage(): FakeImage[] {
  localStorage.clear()
  librarySettings.arbiter = () => null
  return installFakeImages()
}

/** For `afterEach`. */
export function restoreGlobals(): void {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
  vi.useRealTimers()
}

export function sentRecords(images: FakeImage[]) {
  return images.map((image) => decodeQuery(image.src))
}

export function lastSentItem(images: FakeImage[]) {
  const record = sentRecords(images).at(-1)!.record
  return record.data[0] as Record<string, unknown> & { properties: Record<string, unknown> }
}
