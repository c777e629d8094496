// Fakes for the library's tests: image and XHR senders that record what they
// were given, and a decoder of the addresses they saw.

import { vi } from 'vitest'
import type { AnalyticsRecord } from './recordBuilder'

export interface FakeImage {
  src: string
  crossOrigin: string | null
  onload: (() => void) | null
  onerror: (() => void) | null
  onabort: (() => void) | null
}

/** Replaces `Image` with a recorder; the images created are listed in order. */
export function installFakeImages(): FakeImage[] {
  const images: FakeImage[] = []
  class RecordingImage implements FakeImage {
    src = ''
    crossOrigin: string | null = null
    onload: (() => void) | null = null
    onerror: (() => void) | null = null
    onabort: (() => void) | null = null
    constructor() {
      images.push(this)
    }
  }
  vi.stubGlobal('Image', RecordingImage)
  return images
}

/** The record of a normal-mode query text or address. */
export function decodeQuery(text: string): { record: AnalyticsRecord; params: URLSearchParams } {
  const query = text.includes('?') ? text.slice(text.indexOf('?') + 1) : text
  const params = new URLSearchParams(query)
  const data = params.get('data') ?? ''
  return { record: JSON.parse(Buffer.from(data, 'base64').toString('utf8')) as AnalyticsRecord, params }
}

export interface FakeXhr {
  url: string
  method: string
  body: unknown
  headers: Record<string, string>
  aborted: boolean
  /** Finishes the request with this status. */
  answer(status: number, text?: string): void
}

/** Replaces `XMLHttpRequest`; each request waits for the test to answer it. */
export function installFakeXhr(autoStatus?: number): FakeXhr[] {
  const requests: FakeXhr[] = []
  class RecordingXhr {
    readyState = 0
    status = 0
    responseText = ''
    onreadystatechange: (() => void) | null = null
    record: FakeXhr
    constructor() {
      const self = this
      this.record = {
        url: '',
        method: '',
        body: undefined,
        headers: {},
        aborted: false,
        answer(status, text = '') {
          self.readyState = 4
          self.status = status
          self.responseText = text
          self.onreadystatechange?.()
        },
      }
      requests.push(this.record)
    }
    open(method: string, url: string) {
      this.record.method = method
      this.record.url = url
      this.readyState = 1
    }
    setRequestHeader(name: string, value: string) {
      this.record.headers[name] = value
    }
    send(body: unknown) {
      this.record.body = body
      if (autoStatus !== undefined) this.record.answer(autoStatus)
    }
    abort() {
      this.record.aborted = true
      if (this.readyState !== 4) this.record.answer(0)
    }
  }
  vi.stubGlobal('XMLHttpRequest', RecordingXhr)
  return requests
}

/** A local storage whose writes can be made to fail (`failWrites`), installed as the page's. */
export function installMemoryStorage(): { storage: Storage; failWrites: boolean } {
  const items = new Map<string, string>()
  const control = { failWrites: false, storage: undefined as unknown as Storage }
  control.storage = {
    get length() {
      return items.size
    },
    key: (index: number) => [...items.keys()][index] ?? null,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => {
      if (control.failWrites) throw new Error('quota')
      items.set(key, String(value))
    },
    removeItem: (key: string) => void items.delete(key),
    clear: () => items.clear(),
  }
  vi.stubGlobal('localStorage', control.storage)
  return control
}
