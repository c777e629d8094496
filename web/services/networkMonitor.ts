// Whether the service can be reached. The browser's online flag is not trusted
// alone: a small health request to the API host confirms it, failures retry
// with growing delays, and browser, native and transport signals start a probe
// at once. The one output is a read-only snapshot other components watch.

import { readonly, reactive } from 'vue'
import { listen, type UnlistenFn } from '../shell/bridge'
import { ApiHost, PRE_RELEASE_ENABLED, apiHostBase } from '../shell/buildConstants'
import { openMaintenanceNotice } from '../shell/maintenanceNotice'
import { reportAlert } from './alertReport'
import { logDiagnostic, type DiagnosticFields } from './diagnosticLog'
import type { LogLevel } from './appLog'

export type NetworkStatus = 'unknown' | 'online' | 'offline' | 'reconnecting' | 'degraded'
export type NetworkReason = 'browser' | 'healthcheck' | string

export interface NetworkSnapshot {
  status: NetworkStatus
  reason?: NetworkReason
  retryAttempt: number
  lastConfirmedAt?: number
}

export const HEALTHCHECK_TIMEOUT_MS = 3000
export const IMMEDIATE_PROBE_DEDUPE_MS = 1000
export const OFFLINE_FALLBACK_PROBE_MS = 3000
export const RETRY_DELAYS_MS = [2000, 4000, 8000, 15000, 30000] as const
export const NATIVE_NETWORK_STATUS_CHANGED_EVENT = 'plim-native-network-status-changed'
export const HEALTHCHECK_PATH = '/api/common/activity-config'
const MAINTENANCE_HTTP_STATUS = 601

/** Delay before the probe after `attempt` failures: the base delay plus up to 20 %. */
export function nextRetryDelay(attempt: number, random: () => number = Math.random): number {
  const index = Math.min(Math.max(attempt - 1, 0), RETRY_DELAYS_MS.length - 1)
  const base = RETRY_DELAYS_MS[index]!
  return Math.round(base + base * random() * 0.2)
}

export interface NetworkMonitorDeps {
  apiHost: string
  preRelease: boolean
  fetch: typeof fetch
  /** Where the browser's online and offline events arrive; null outside a page. */
  target: EventTarget | null
  isBrowserOnline(): boolean
  listenNative(event: string, handler: (payload: unknown) => void): Promise<UnlistenFn>
  reportAlert(key: string): void
  logDiagnostic(area: string, event: string, fields: DiagnosticFields, level: LogLevel): unknown
  openMaintenanceNotice(body: unknown): void
  /** Wall-clock time, for `lastConfirmedAt` only. */
  now(): number
  /** A clock that never goes back, for the probe windows: a clock set back must not stretch them. */
  monotonicNow(): number
  random(): number
}

export interface NetworkMonitor {
  readonly snapshot: Readonly<NetworkSnapshot>
  start(): void
  stop(): void
  reportTransportFailure(reason: string): void
}

function defaultDeps(): NetworkMonitorDeps {
  const page = typeof window === 'undefined' ? null : window
  return {
    apiHost: ApiHost,
    preRelease: PRE_RELEASE_ENABLED,
    fetch: (input, init) => globalThis.fetch(input, init),
    target: page,
    isBrowserOnline: () => (typeof navigator === 'undefined' ? true : navigator.onLine !== false),
    listenNative: (event, handler) => listen(event, (e) => handler(e.payload)),
    reportAlert,
    logDiagnostic,
    openMaintenanceNotice,
    now: () => Date.now(),
    monotonicNow: () => performance.now(),
    random: Math.random,
  }
}

export function createNetworkMonitor(overrides: Partial<NetworkMonitorDeps> = {}): NetworkMonitor {
  const deps: NetworkMonitorDeps = { ...defaultDeps(), ...overrides }
  const state = reactive<NetworkSnapshot>({ status: 'unknown', retryAttempt: 0 })

  let started = false
  let timer: ReturnType<typeof setTimeout> | null = null
  let inFlight: AbortController | null = null
  let generation = 0
  // On the monotonic clock; none yet is "long ago", whatever that clock's origin.
  let lastProbeStartedAt = Number.NEGATIVE_INFINITY
  let lastNativeAccess: boolean | null = null
  let offlineSpell = false
  let nativeUnlisten: UnlistenFn | null = null
  // Changes on every start and stop, so a subscription that completes late is released.
  let session = 0

  const update = (patch: Partial<NetworkSnapshot>, removeReason = false) => {
    const previous = { status: state.status, reason: state.reason, retryAttempt: state.retryAttempt }
    if (patch.status !== undefined) state.status = patch.status
    if (removeReason) delete state.reason
    else if (patch.reason !== undefined) state.reason = patch.reason
    if (patch.retryAttempt !== undefined) state.retryAttempt = patch.retryAttempt
    if (patch.lastConfirmedAt !== undefined) state.lastConfirmedAt = patch.lastConfirmedAt

    if (state.status === 'offline' && !offlineSpell) {
      offlineSpell = true
      deps.reportAlert('network:offline_confirmed')
      void deps.logDiagnostic(
        'NETWORK',
        'offline_confirmed',
        { source: patch.reason ?? previous.reason ?? 'unknown', retry_attempt: patch.retryAttempt ?? previous.retryAttempt },
        'warn',
      )
    } else if (state.status === 'online' && offlineSpell) {
      offlineSpell = false
      void deps.logDiagnostic(
        'NETWORK',
        'online_restored',
        { previous_status: previous.status, retry_attempt: previous.retryAttempt },
        'info',
      )
    }
  }

  const cancelTimer = () => {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  const abortHealthcheck = () => {
    inFlight?.abort()
    inFlight = null
  }

  const scheduleProbe = (requested: number, trigger: string) => {
    if (!started || timer !== null) return
    let delay = requested
    const sinceLastProbe = deps.monotonicNow() - lastProbeStartedAt
    if (requested === 0 && sinceLastProbe < IMMEDIATE_PROBE_DEDUPE_MS) {
      // A burst collapses into the probe under way. When that probe has
      // already ended, its result is stale (the trigger changed the status),
      // so the probe runs once the dedupe window is over instead of never.
      if (inFlight !== null) return
      delay = IMMEDIATE_PROBE_DEDUPE_MS - sinceLastProbe
    }
    timer = setTimeout(() => {
      timer = null
      void probeNetwork(trigger)
    }, delay)
  }

  const runHealthcheck = async (): Promise<boolean> => {
    abortHealthcheck()
    const controller = new AbortController()
    inFlight = controller
    const limit = setTimeout(() => controller.abort(), HEALTHCHECK_TIMEOUT_MS)
    try {
      const response = await deps.fetch(`${apiHostBase(deps.apiHost)}${HEALTHCHECK_PATH}`, {
        method: 'GET',
        cache: 'no-store',
        credentials: 'omit',
        headers: deps.preRelease ? { 'pre-release': 'domestic' } : undefined,
        signal: controller.signal,
      })
      if (response.status === MAINTENANCE_HTTP_STATUS) {
        let body: unknown = null
        try {
          body = await response.json()
        } catch {
          body = null
        }
        deps.openMaintenanceNotice(body)
        return false
      }
      if (response.status >= 200 && response.status < 300) {
        response.body?.cancel().catch(() => {})
        return true
      }
      return false
    } catch (error) {
      console.warn('[network] health check failed', error)
      return false
    } finally {
      clearTimeout(limit)
      if (inFlight === controller) inFlight = null
    }
  }

  const goOfflineFromBrowser = () => {
    update({ status: 'offline', reason: 'browser', retryAttempt: state.retryAttempt + 1 })
    scheduleProbe(OFFLINE_FALLBACK_PROBE_MS, 'browser-offline-fallback')
  }

  const probeNetwork = async (trigger: string) => {
    if (!started) return
    lastProbeStartedAt = deps.monotonicNow()
    const probe = ++generation
    if (!deps.isBrowserOnline()) {
      goOfflineFromBrowser()
      return
    }
    update({ status: 'reconnecting' })
    const reachable = await runHealthcheck()
    if (!started || probe !== generation) return
    if (reachable) {
      cancelTimer()
      update({ status: 'online', retryAttempt: 0, lastConfirmedAt: deps.now() }, true)
      return
    }
    const attempt = state.retryAttempt + 1
    update({ status: 'offline', reason: 'healthcheck', retryAttempt: attempt })
    console.warn('[network] health check failed; retry scheduled', { trigger, generation: probe, attempt })
    scheduleProbe(nextRetryDelay(attempt, deps.random), 'healthcheck-retry')
  }

  const onBrowserOffline = () => {
    if (!started) return
    abortHealthcheck()
    generation++
    lastProbeStartedAt = Number.NEGATIVE_INFINITY
    cancelTimer()
    goOfflineFromBrowser()
  }

  const onBrowserOnline = () => {
    if (!started) return
    cancelTimer()
    update({ status: 'reconnecting' })
    scheduleProbe(0, 'browser-online')
  }

  const onNativeChange = (payload: unknown) => {
    if (!started) return
    const access =
      typeof payload === 'object' && payload !== null ? (payload as { internetAccess?: unknown }).internetAccess : undefined
    if (typeof access === 'boolean' && access === lastNativeAccess) return
    lastNativeAccess = typeof access === 'boolean' ? access : null
    if (access === true && (state.status === 'online' || inFlight !== null)) return
    cancelTimer()
    update({ status: 'reconnecting' })
    scheduleProbe(0, 'native-network-change')
  }

  const reportTransportFailure = (reason: string) => {
    if (!started || state.status === 'offline') return
    update({ status: 'degraded', reason })
    cancelTimer()
    scheduleProbe(0, `transport-failure:${reason}`)
  }

  const start = () => {
    if (started) return
    started = true
    offlineSpell = false
    lastNativeAccess = null
    const current = ++session
    deps.target?.addEventListener('online', onBrowserOnline)
    deps.target?.addEventListener('offline', onBrowserOffline)
    deps.listenNative(NATIVE_NETWORK_STATUS_CHANGED_EVENT, onNativeChange).then(
      (unlisten) => {
        if (current === session) nativeUnlisten = unlisten
        else unlisten()
      },
      () => {
        // Without the native signal the browser events and probes still work.
      },
    )
    if (!deps.isBrowserOnline()) onBrowserOffline()
    else scheduleProbe(0, 'startup')
  }

  const stop = () => {
    if (!started) return
    started = false
    offlineSpell = false
    session++
    generation++
    cancelTimer()
    abortHealthcheck()
    lastNativeAccess = null
    nativeUnlisten?.()
    nativeUnlisten = null
    deps.target?.removeEventListener('online', onBrowserOnline)
    deps.target?.removeEventListener('offline', onBrowserOffline)
  }

  return { snapshot: readonly(state) as Readonly<NetworkSnapshot>, start, stop, reportTransportFailure }
}

const pageMonitor = createNetworkMonitor()

/** This window's network state; it stays "unknown" where no monitor runs. */
export const networkSnapshot: Readonly<NetworkSnapshot> = pageMonitor.snapshot

export function startNetworkMonitoring(): void {
  pageMonitor.start()
}

export function stopNetworkMonitoring(): void {
  pageMonitor.stop()
}

/** A request of the REST client ("api") or the room channel ("socket") failed on the network. */
export function reportNetworkTransportFailure(reason: string): void {
  pageMonitor.reportTransportFailure(reason)
}
