// The pet page's hold on the service: the activity configuration (server
// clock, assets host, catalog), the refresh after a login, the reset after a
// logout, the catch-up when the network returns, and the heartbeat.

import { getCurrentScope, onScopeDispose, ref, watch } from 'vue'
import type { HeartbeatSnapshot } from '../../analytics/trackHeartbeat'
import { ApiInFlightError } from '../../services/apiErrors'
import type { GlobalStore } from '../../models/counting/globalStore'

export interface ActivityReply {
  server_time?: unknown
  assets_host?: unknown
  assets_json_ts?: unknown
}

export interface PetSessionOptions {
  store: GlobalStore
  networkStatus: () => string
  fetchActivity: () => Promise<ActivityReply>
  syncServerClock: (value: unknown) => boolean
  /** The assets host and catalog of a pass (the own pet's look follows). */
  applyActivityAssets: (reply: ActivityReply) => Promise<void>
  /** After every pass: the own pet's sprites made ready once. */
  afterActivityPass: () => void
  refreshChestCountdowns: () => void
  dropLocalCooldowns: () => void
  hydrateAuthStoreFromCookies: () => Promise<void>
  bootstrapAuthIfInfoToken: (options: { emitLoginSuccess?: boolean }) => Promise<boolean>
  hasInfoTokenCookie: () => boolean
  refreshOwnAppearance: () => void
  resetAppearanceToGuest: () => void
  reloadPanelTabData: () => void
  pushPanelState: () => void
  reloadDictionary: () => void
  resumeRoomAfterOnline: () => void
  refreshRoomDesktop: () => void
  /** Ends a running heartbeat run, beats at once and then every 300000 ms, each beat reading `read`. */
  startHeartbeatRun: (read: () => HeartbeatSnapshot) => void
  stopHeartbeatRun: () => void
  /** The pet's look and room for a heartbeat; the click total is the session's. */
  heartbeatFields: () => Omit<HeartbeatSnapshot, 'totalClicks'>
  reportAlert: (key: string) => void
  logDiagnostic: (area: string, event: string, fields: Record<string, string>, level: 'warn') => unknown
  diagnosticErrorCode: (error: unknown) => string
}

export function usePetSession(options: PetSessionOptions) {
  const store = options.store
  const loginRefresh = ref(false)
  const serverTimeConfirmed = ref(false)
  let serverTimeSyncCount = 0
  let lastPassAcceptedTime = false
  let activityRun: Promise<void> | null = null
  let activityAgain = false
  let activityDone = false
  let serverTimeRun: Promise<void> | null = null
  /** Bumped by every login refresh and logout: the newest login refresh wins. */
  let refreshGeneration = 0
  /** Bumped by a logout: a server-time refresh of the earlier login confirms nothing. */
  let logoutGeneration = 0
  let resumeRun: Promise<void> | null = null
  let resumeAgain = false

  async function activityPass(): Promise<void> {
    lastPassAcceptedTime = false
    const status = options.networkStatus()
    if (status === 'online' || status === 'unknown') {
      try {
        const reply = await options.fetchActivity()
        if (options.syncServerClock(reply?.server_time)) {
          lastPassAcceptedTime = true
          serverTimeSyncCount += 1
          options.refreshChestCountdowns()
        }
        activityDone = true
        await options.applyActivityAssets(reply ?? {})
      } catch (error) {
        console.warn('[activityInfo] failed', error)
        options.reportAlert('config:activity_config_load_failed')
        void options.logDiagnostic(
          'CONFIG',
          'activity_config_load_failed',
          { reason_code: options.diagnosticErrorCode(error), fallback: 'existing_state' },
          'warn',
        )
      }
    } else {
      console.info('[activityInfo] skipped: network gate')
    }
    options.afterActivityPass()
  }

  /** One pass at a time; a forced call asks for one more pass, an unforced one after a success does nothing. */
  function refreshActivityConfig(force = false): Promise<void> {
    if (activityRun) {
      if (force) activityAgain = true
      return activityRun
    }
    if (!force && activityDone) return Promise.resolve()
    activityRun = (async () => {
      try {
        do {
          activityAgain = false
          await activityPass()
        } while (activityAgain)
      } finally {
        activityRun = null
      }
    })()
    return activityRun
  }

  function refreshChestServerTime(): Promise<void> {
    serverTimeRun ??= (async () => {
      try {
        // A logout and a new login while the time was asked join this run:
        // the answer belongs to the earlier login, so ask again.
        let generation: number
        let countBefore: number
        do {
          serverTimeConfirmed.value = false
          generation = logoutGeneration
          countBefore = serverTimeSyncCount
          await refreshActivityConfig(true)
        } while (generation !== logoutGeneration && store.isLoggedIn)
        if (generation === logoutGeneration && store.isLoggedIn) {
          serverTimeConfirmed.value = lastPassAcceptedTime && serverTimeSyncCount > countBefore
          options.refreshChestCountdowns()
        }
      } finally {
        serverTimeRun = null
      }
    })()
    return serverTimeRun
  }

  // The refresh whose read of the user record is out, if any.
  let readingGeneration: number | null = null

  async function refreshAfterLogin(hydrate = true): Promise<void> {
    refreshGeneration += 1
    const generation = refreshGeneration
    const current = () => generation === refreshGeneration
    loginRefresh.value = true
    serverTimeConfirmed.value = false
    try {
      if (hydrate) {
        const earlier = readingGeneration
        try {
          readingGeneration = generation
          await options.hydrateAuthStoreFromCookies()
        } catch (error) {
          // Refused because an earlier refresh is still reading the user record: that one
          // stays current and finishes the refresh, unless a logout or another refresh came since.
          if (error instanceof ApiInFlightError && current() && earlier === generation - 1) {
            refreshGeneration = earlier
            readingGeneration = earlier
            return
          }
          console.warn('[auth] hydrate after login failed', error)
          return
        } finally {
          if (readingGeneration === generation) readingGeneration = null
        }
      }
      if (store.isLoggedIn && current()) await refreshChestServerTime()
      if (store.isLoggedIn && current()) {
        options.refreshOwnAppearance()
        options.reloadPanelTabData()
        options.pushPanelState()
        startHeartbeat()
      }
    } finally {
      if (current()) loginRefresh.value = false
    }
  }

  function resetAfterLogout(): void {
    refreshGeneration += 1
    logoutGeneration += 1
    loginRefresh.value = false
    store.clearUserAndLoginInfo()
    store.setSdkPlayerQuery(null)
    store.resetServerClickSpend()
    options.resetAppearanceToGuest()
    options.refreshChestCountdowns()
    options.pushPanelState()
  }

  // Every change of the login state, handled synchronously.
  const stopLoginWatch = watch(
    () => store.isLoggedIn,
    (loggedIn) => {
      serverTimeConfirmed.value = false
      options.dropLocalCooldowns()
      options.refreshChestCountdowns()
      if (loggedIn) void refreshChestServerTime()
    },
    { flush: 'sync' },
  )

  async function resumeOnce(): Promise<void> {
    const activity = refreshActivityConfig(true)
    options.reloadDictionary()
    const restored = await options.bootstrapAuthIfInfoToken({ emitLoginSuccess: false })
    const canRefresh = restored || (options.networkStatus() === 'online' && store.isLoggedIn && options.hasInfoTokenCookie())
    if (!canRefresh) return
    await refreshAfterLogin(false)
    options.resumeRoomAfterOnline()
    await activity
    if (store.isLoggedIn) {
      options.refreshOwnAppearance()
      options.refreshRoomDesktop()
    }
  }

  /** The network came back after "offline" or "degraded". */
  function resumeSessionAfterOnline(): Promise<void> {
    if (resumeRun) {
      resumeAgain = true
      return resumeRun
    }
    resumeRun = (async () => {
      try {
        do {
          resumeAgain = false
          await resumeOnce()
        } while (resumeAgain)
      } finally {
        resumeRun = null
      }
    })()
    return resumeRun
  }

  function startHeartbeat(): void {
    options.startHeartbeatRun(() => ({ ...options.heartbeatFields(), totalClicks: store.cumulativeClickCount }))
  }

  function stopHeartbeat(): void {
    options.stopHeartbeatRun()
  }

  function dispose(): void {
    stopHeartbeat()
    stopLoginWatch()
  }
  // Built outside any component (a test), the caller disposes itself.
  if (getCurrentScope()) onScopeDispose(dispose)

  return {
    loginRefresh,
    serverTimeConfirmed,
    refreshActivityConfig,
    refreshChestServerTime,
    refreshAfterLogin,
    resetAfterLogout,
    resumeSessionAfterOnline,
    startHeartbeat,
    stopHeartbeat,
    dispose,
  }
}

export type PetSession = ReturnType<typeof usePetSession>
