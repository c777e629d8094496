// The notice of what this build ships, generated when the web interface is
// built (tools/oss-notice) and fetched only when the notice window wants it.

import { shallowRef } from 'vue'
import { validateOssNotice, type OssNotice } from './ossNotice'

export const BUILT_IN_NOTICE_FILE = 'oss-notice.json'

export const builtInOssNotice = shallowRef<OssNotice | null>(null)
let loading: Promise<void> | null = null

/**
 * Reads a file of the page's own origin. Qt WebEngine 6.4 refuses fetch() on
 * the program's app:// scheme ("Failed to fetch"); XMLHttpRequest reads it.
 */
export function readOwnFile(url: string): Promise<Response> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest()
    request.open('GET', url)
    request.onload = () => resolve(new Response(request.responseText, { status: request.status === 0 ? 200 : request.status }))
    request.onerror = () => reject(new Error(`cannot read ${url}`))
    request.send()
  })
}

/** Loads the built-in notice once; a failure is written to the console and tried again next time. */
export function loadBuiltInOssNotice(fetcher: (url: string) => Promise<Response> = readOwnFile): Promise<void> {
  if (builtInOssNotice.value || loading) return loading ?? Promise.resolve()
  loading = (async () => {
    try {
      const response = await fetcher(new URL(BUILT_IN_NOTICE_FILE, document.baseURI).href)
      if (!response.ok) throw new Error(`HTTP ${response.status}`)
      const notice = validateOssNotice(await response.json())
      if (!notice) throw new Error('invalid built-in notice')
      builtInOssNotice.value = notice
    } catch (error) {
      console.warn('[oss-notice] built-in notice unavailable', error)
    } finally {
      loading = null
    }
  })()
  return loading
}
