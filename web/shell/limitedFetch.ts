// Fetches of files that hosts announced at run time (dictionaries, the update
// manifest): the whole reply, body included, must arrive within the time
// limit and stay under a size cap, so that a host that stalls after its
// headers or sends without end can neither hold a load for good nor fill the
// page's memory.

import { ApiHost } from './buildConstants'

export interface LimitedFetchOptions {
  timeoutMs: number
  maxBytes: number
  /** Names the body in the size error ("dict" gives "dict body over … bytes"). */
  what: string
  setTimeout?: (task: () => void, ms: number) => unknown
  clearTimeout?: (timer: unknown) => void
}

export interface LimitedReply {
  ok: boolean
  status: number
  text: string
}

const timedOut = (ms: number, url: string) => new Error(`request timed out after ${ms} ms: ${url}`)

async function readCapped(response: Response, maxBytes: number, what: string): Promise<string> {
  const tooLarge = () => new Error(`${what} body over ${maxBytes} bytes`)
  const declared = Number(response.headers.get('content-length'))
  if (Number.isFinite(declared) && declared > maxBytes) {
    void response.body?.cancel().catch(() => {})
    throw tooLarge()
  }
  if (!response.body) return ''
  const reader = response.body.getReader()
  const decoder = new TextDecoder()
  let received = 0
  let text = ''
  for (;;) {
    const { done, value } = await reader.read()
    if (done) break
    received += value.byteLength
    if (received > maxBytes) {
      void reader.cancel().catch(() => {})
      throw tooLarge()
    }
    text += decoder.decode(value, { stream: true })
  }
  return text + decoder.decode()
}

/** GETs `url` without the HTTP cache; rejects when headers and body together outlast the limit or the body the cap. */
export async function fetchTextWithin(
  fetchFn: (url: string, init: RequestInit) => Promise<Response>,
  url: string,
  options: LimitedFetchOptions,
): Promise<LimitedReply> {
  const arm = options.setTimeout ?? ((task, ms) => setTimeout(task, ms))
  const disarm = options.clearTimeout ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>))
  const controller = new AbortController()
  const timer = arm(() => controller.abort(), options.timeoutMs)
  try {
    const response = await fetchFn(url, { cache: 'no-store', signal: controller.signal })
    const text = response.ok ? await readCapped(response, options.maxBytes, options.what) : ''
    if (!response.ok) void response.body?.cancel().catch(() => {})
    return { ok: response.ok, status: response.status, text }
  } catch (error) {
    if (controller.signal.aborted) throw timedOut(options.timeoutMs, url)
    throw error
  } finally {
    disarm(timer)
  }
}

function isLoopback(url: URL): boolean {
  return url.hostname === '127.0.0.1' || url.hostname === 'localhost' || url.hostname === '[::1]'
}

/**
 * Whether the pages may fetch an address a host announced: https only; a
 * local build, whose service runs on loopback, also reaches http on loopback.
 */
export function isFetchableAddress(address: string, apiHost: string = ApiHost): boolean {
  let url: URL
  try {
    url = new URL(address)
  } catch {
    return false
  }
  if (url.protocol === 'https:') return true
  if (url.protocol !== 'http:' || !isLoopback(url)) return false
  try {
    return isLoopback(new URL(apiHost))
  } catch {
    return false
  }
}
