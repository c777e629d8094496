// Failure counters: each page counts failures under short keys ("area:event")
// and posts only the counts to the service, which publishes the keys it wants.
// The same module catches the page's uncaught errors and unhandled rejections.
// Counts live in memory; what a page does not deliver before it goes is lost.

import { ApiHost, apiHostBase } from '../shell/buildConstants'
import { logRuntimeError } from './appLog'

export const CONFIG_PATH = '/pandrel-api/frontend/report/config'
export const REPORT_PATH = '/pandrel-api/frontend/report/event-tracking'
export const FLUSH_INTERVAL_MS = 30_000
/** A request that never answers, or whose reply never ends, must not hold the allow-list or the counts for the page's life. */
export const ALERT_REQUEST_TIMEOUT_MS = 10_000

const EVENT_KEY = /^[a-z][a-z0-9_-]*:[a-z][a-z0-9_-]*$/

/** Whether a value is a well-formed failure key (area, colon, event). */
export function isEventKey(value: unknown): value is string {
  return typeof value === 'string' && EVENT_KEY.test(value)
}

export interface AlertReporterOptions {
  apiHost?: string
  fetch?: typeof fetch
  /** The page whose errors are caught and whose hiding flushes; none outside a page. */
  target?: Window | null
  logRuntimeError?: (kind: string, message: string) => unknown
}

export interface AlertReporter {
  reportAlert(key: string): void
  flushAlertReports(): Promise<void>
  fetchAllowedEvents(): Promise<void>
  initFrontendAlertReporting(): void
  /** Pending counts in report order (tests and diagnostics). */
  pendingCounts(): Record<string, number>
  readonly configLoaded: boolean
}

function errorHead(error: Error): string {
  return `${error.name}: ${error.message}\n${typeof error.stack === 'string' ? error.stack : ''}`
}

function scriptPath(filename: string, base: string): string {
  if (!filename) return '-'
  try {
    return new URL(filename, base).pathname || '-'
  } catch {
    return '-'
  }
}

/** The log text of an uncaught script error. */
export function describeErrorEvent(event: Pick<ErrorEvent, 'error' | 'message' | 'filename' | 'lineno' | 'colno'>, base: string): string {
  try {
    if (event.error instanceof Error) return errorHead(event.error)
    const message = event.message ? String(event.message) : 'unknown'
    return `message=${message}\nsource=${scriptPath(event.filename ?? '', base)}:${event.lineno ?? 0}:${event.colno ?? 0}`
  } catch {
    return '[unavailable]'
  }
}

/** The log text of an unhandled rejection's reason. */
export function describeRejection(reason: unknown): string {
  try {
    if (reason instanceof Error) return errorHead(reason)
    if (typeof reason === 'object' && reason !== null) {
      const record = reason as { name?: unknown; message?: unknown; stack?: unknown }
      const name = record.name ? String(record.name) : 'Unhandled rejection'
      const message = record.message ? String(record.message) : String(reason)
      const stack = typeof record.stack === 'string' ? record.stack : ''
      return [name, message, stack].filter((part) => part !== '').join('\n')
    }
    return String(reason)
  } catch {
    return '[unavailable]'
  }
}

function pageWindow(): Window | null {
  return typeof window === 'undefined' ? null : window
}

export function createAlertReporter(options: AlertReporterOptions = {}): AlertReporter {
  const base = apiHostBase(options.apiHost ?? ApiHost)
  const doFetch = (input: string, init: RequestInit) => (options.fetch ?? globalThis.fetch)(input, init)
  const writeRuntimeError = options.logRuntimeError ?? logRuntimeError
  const pending = new Map<string, number>()
  let allowed = new Set<string>()
  let configLoaded = false
  let loading: Promise<void> | null = null
  let flushing: Promise<void> | null = null
  let initialised = false
  let setUpAt = 0
  let flushTimer: ReturnType<typeof setTimeout> | null = null

  // The time limit covers the whole response: a reply whose body never ends
  // is aborted like one that never starts. Whatever `read` leaves unread is
  // released when it returns, so no connection stays held by an unread body.
  const post = async <T>(path: string, body: string, read: (response: Response) => Promise<T> | T): Promise<T> => {
    const controller = new AbortController()
    const timer = setTimeout(() => controller.abort(), ALERT_REQUEST_TIMEOUT_MS)
    try {
      const response = await doFetch(`${base}${path}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        credentials: 'include',
        body,
        signal: controller.signal,
      })
      return await read(response)
    } finally {
      clearTimeout(timer)
      controller.abort()
    }
  }

  const readAllowList = async (response: Response): Promise<Set<string> | null> => {
    if (!response.ok) return null
    const reply: unknown = await response.json()
    if (typeof reply !== 'object' || reply === null) return null
    const { code, data } = reply as { code?: unknown; data?: unknown }
    if (code !== 0 || !Array.isArray(data)) return null
    return new Set(data.filter(isEventKey))
  }

  const loadAllowList = async () => {
    try {
      allowed = (await post(CONFIG_PATH, '{}', readAllowList)) ?? allowed
    } catch {
      // Unreachable, refused, unreadable or too slow: nothing is allowed.
    } finally {
      configLoaded = true
    }
  }

  const fetchAllowedEvents = (): Promise<void> => {
    loading ??= loadAllowList()
    return loading
  }

  const reportAlert = (key: string): void => {
    try {
      if (!isEventKey(key)) return
      if (configLoaded && !allowed.has(key)) return
      pending.set(key, (pending.get(key) ?? 0) + 1)
      armFlush()
    } catch {
      // Counting must never disturb the caller.
    }
  }

  const sendPending = async () => {
    if (pending.size === 0 || !configLoaded) return
    const body: Record<string, number> = {}
    for (const [key, count] of [...pending]) {
      if (!allowed.has(key)) pending.delete(key)
      else if (count > 0) body[key] = count
    }
    const sent = Object.keys(body)
    if (sent.length === 0) {
      pending.clear()
      return
    }
    try {
      // Only the status counts; the reply body is not waited for.
      const delivered = await post(REPORT_PATH, JSON.stringify(body), (response) => response.ok)
      if (delivered) for (const key of sent) pending.delete(key)
    } catch {
      // Kept for the next flush.
    }
  }

  // A flush that overlaps a running one joins it, so no count is sent twice.
  const flushAlertReports = (): Promise<void> => {
    flushing ??= sendPending().finally(() => {
      flushing = null
    })
    return flushing
  }

  // The periodic flush keeps the 30 s beat from set-up, but its timer runs
  // only while counts wait: a flush with nothing pending does nothing, and an
  // idle page (most windows, most of the day) then never wakes for it.
  function armFlush(): void {
    if (!initialised || flushTimer !== null || pending.size === 0) return
    const wait = FLUSH_INTERVAL_MS - ((Date.now() - setUpAt) % FLUSH_INTERVAL_MS)
    flushTimer = setTimeout(() => {
      flushTimer = null
      void flushAlertReports().finally(armFlush)
    }, wait)
  }

  const initFrontendAlertReporting = () => {
    const target = options.target === undefined ? pageWindow() : options.target
    if (initialised || !target) return
    initialised = true
    setUpAt = Date.now()
    target.addEventListener('error', (event: Event) => {
      const text = describeErrorEvent(event as ErrorEvent, target.location?.href ?? 'http://localhost/')
      void writeRuntimeError('unhandled_error', text)
      reportAlert('runtime:unhandled_error')
    })
    target.addEventListener('unhandledrejection', (event: Event) => {
      void writeRuntimeError('unhandled_rejection', describeRejection((event as PromiseRejectionEvent).reason))
      reportAlert('runtime:unhandled_rejection')
    })
    void fetchAllowedEvents()
    armFlush()
    target.addEventListener('pagehide', () => void flushAlertReports(), { once: true })
  }

  return {
    reportAlert,
    flushAlertReports,
    fetchAllowedEvents,
    initFrontendAlertReporting,
    pendingCounts: () => Object.fromEntries(pending),
    get configLoaded() {
      return configLoaded
    },
  }
}

const pageReporter = createAlertReporter()

/** Counts one failure for the next report; malformed or unwanted keys are ignored. */
export function reportAlert(key: string): void {
  pageReporter.reportAlert(key)
}

export function flushAlertReports(): Promise<void> {
  return pageReporter.flushAlertReports()
}

export function fetchAllowedEvents(): Promise<void> {
  return pageReporter.fetchAllowedEvents()
}

/** Once per page: error handlers, the allow-list load and the periodic and page-hide flushes. */
export function initFrontendAlertReporting(): void {
  pageReporter.initFrontendAlertReporting()
}
