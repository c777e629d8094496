// The tests' started instance on a fresh page: empty storage, no other
// pages to settle the device id with, and images that record what they were
// sent; the records those images carried.

import { afterEach, beforeEach, vi } from 'vitest'
import type { FendralDataConfig } from './config'
import { FDAnalytics } from './FDAnalytics'
import { librarySettings } from './librarySettings'
import { decodeQuery, installFakeImages, type FakeImage } from './senders.fake'

export const APP_ID = '0123456789abcdef0123456789abcdef'
export const BASE: FendralDataConfig = { appId: APP_ID, serverUrl: 'https://Collector.Example/any/path', showLog: false }
export const STORE = 'FendralDataJSSDK_cross'
export const ID_FORM = /^[0-9a-f]+-0[0-9a-f]*-[-0-9a-f]+-[0-9a-f]+-[0-9a-f]+$/

export function started(config: FendralDataConfig = {}): FDAnalytics {
  const sdk = new FDAnalytics()
  sdk.init({ ...BASE, ...config })
  return sdk
}

/** This test's images in the order they were made (a live binding: `useFreshPage` sets it before each test). */
export let images: FakeImage[] = []

/** Before each test a page with empty storage, no arbiter and recording images; after it, the globals restored. */
export function useFreshPage(): void {
  beforeEach(() => {
    localStorage.clear()
    librarySettings.arbiter = () => null
    images = installFakeImages()
  })
  afterEach(() => {
    vi.unstubAllGlobals()
    vi.restoreAllMocks()
    vi.useRealTimers()
  })
}

export function sentRecords() {
  return images.map((image) => decodeQuery(image.src))
}

export function lastItem() {
  const record = sentRecords().at(-1)!.record
  return record.data[0] as Record<string, unknown> & { properties: Record<string, unknown> }
}
