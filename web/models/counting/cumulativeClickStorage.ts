// Persistence of the click counts through the native statistics commands:
// the key-press count on one serialised chain of saves guarded by a revision,
// the cumulative count per account, and the reconciliation after a login.
// Nothing here ever rejects; failures are logged and count as 0 or empty.
//
// Three rules keep every click counted exactly once:
// - The first hydration of a page adds the clicks counted while it waited to
//   the stored count; later hydrations only raise the local count.
// - A click report or chest opening removes only the local clicks it
//   included (globalStore), so clicks counted meanwhile stay.
// - While a forced save (the local count was just reset) has failed and none
//   has succeeded since, every save is forced and no read raises the local
//   count: the file may still hold clicks that were already handed over.

import { invoke as bridgeInvoke } from '../../shell/bridge'
import { clickCountCommands } from '../../shell/commands/app'
import { diagnosticErrorCode, logDiagnostic, type DiagnosticFields } from '../../services/diagnosticLog'
import type { LogLevel } from '../../services/appLog'
import {
  CLICK_CACHE_ENVIRONMENT,
  clampClickCountSum,
  isFrozenClickCount,
  normalizeClickAccountCuid,
  parseClickCount,
  parseSafeClickCount,
} from './clickCounts'
import { countedClicksSoFar, useGlobalStore } from './globalStore'
import type { ClickReportGross } from '../../services/roomSocketDeps'

export interface CumulativeClickRecord {
  count: number
  cuid: string
  environment: string
}

/** The gross total of a click report and the local count it included. */
/** What the module needs of the window's store. */
export interface ClickStoreView {
  readonly userInfo: { cuid?: unknown; total_click_count?: unknown } | null
  readonly localClickCount: number
  setLocalClickCount(value: unknown): void
}

export interface ClickStorageDeps {
  store(): ClickStoreView
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>
  logDiagnostic(area: string, event: string, fields: DiagnosticFields, level: LogLevel): unknown
  /** Increments ever counted in this page. */
  countedClicks(): number
}

const EMPTY_RECORD: CumulativeClickRecord = Object.freeze({ count: 0, cuid: '', environment: '' })

function defaultDeps(): ClickStorageDeps {
  return {
    store: () => useGlobalStore(),
    invoke: (command, args) => bridgeInvoke(command, args),
    logDiagnostic: (area, event, fields, level) => logDiagnostic(area, event, fields, level),
    countedClicks: countedClicksSoFar,
  }
}

/** The final gross total of an account after a login (pure). */
export function resolveFinalGrossAfterLogin(
  serverTotal: number,
  storedCount: number,
  storedCuid: unknown,
  currentCuid: unknown,
  localCount: number,
): number {
  if (isFrozenClickCount(serverTotal)) return serverTotal
  const stored = isFrozenClickCount(storedCount) ? 0 : storedCount
  const cur = normalizeClickAccountCuid(currentCuid)
  const old = normalizeClickAccountCuid(storedCuid)
  if (cur !== '' && old !== '') {
    if (cur === old) return clampClickCountSum(Math.max(serverTotal, stored, serverTotal + localCount))
    return clampClickCountSum(Math.max(serverTotal, localCount))
  }
  return clampClickCountSum(Math.max(serverTotal, 0, serverTotal + localCount))
}

export function createCumulativeClickStorage(overrides: Partial<ClickStorageDeps> = {}) {
  const deps: ClickStorageDeps = { ...defaultDeps(), ...overrides }
  const environment = CLICK_CACHE_ENVIRONMENT
  let keyPressPersistence: Promise<void> = Promise.resolve()
  let keyPressRevision = 0
  let hydrated = false
  /** A forced save failed and none has succeeded since. */
  let forcedSaveOwed = false

  const fail = (warning: string, event: string, store: string, error: unknown) => {
    console.warn(warning, error)
    try {
      void deps.logDiagnostic('STORAGE', event, { store, environment, reason_code: diagnosticErrorCode(error) }, 'error')
    } catch {
      // The log is best effort.
    }
  }

  const readKeyPressClickCount = async (): Promise<number> => {
    try {
      return parseSafeClickCount(await clickCountCommands.loadKeyPressCount({ environment }, deps))
    } catch (error) {
      fail('[localClickCount] load failed', 'load_failed', 'key_press', error)
      return 0
    }
  }

  const writeForced = async (value: number) => {
    try {
      await clickCountCommands.saveKeyPressCount({ count: value, environment }, deps)
    } catch (error) {
      forcedSaveOwed = true
      throw error
    }
    forcedSaveOwed = false
  }

  function persistKeyPressClickCount(count?: unknown, options: { force?: boolean } = {}): Promise<void> {
    const store = deps.store()
    const value = parseSafeClickCount(count === null || count === undefined ? store.localClickCount : count)
    const forced = options.force === true
    if (forced) keyPressRevision += 1
    const revision = keyPressRevision
    const task = async () => {
      if (revision !== keyPressRevision) return
      if (forced) return writeForced(value)
      // The file may hold clicks already handed over: write what is counted here, read nothing.
      if (forcedSaveOwed) return writeForced(parseSafeClickCount(deps.store().localClickCount))
      if (value <= 0) return
      const stored = await readKeyPressClickCount()
      if (revision !== keyPressRevision) return
      if (forcedSaveOwed) return writeForced(parseSafeClickCount(deps.store().localClickCount))
      const current = deps.store()
      if (stored > current.localClickCount) current.setLocalClickCount(stored)
      await clickCountCommands.saveKeyPressCount({ count: Math.max(value, stored), environment }, deps)
    }
    const run = () =>
      task().catch((error: unknown) => {
        fail('[localClickCount] save failed', 'save_failed', 'key_press', error)
      })
    keyPressPersistence = keyPressPersistence.then(run, run)
    return keyPressPersistence
  }

  /** The stored count, read only while no save is pending; a read overlapped by a forced save is read again. */
  async function loadKeyPressClickCount(): Promise<number> {
    for (;;) {
      const tail = keyPressPersistence
      await tail
      if (keyPressPersistence !== tail) continue
      const revision = keyPressRevision
      const value = await readKeyPressClickCount()
      if (keyPressRevision === revision) return value
    }
  }

  /** A stored count may raise the local count unless a forced save is owed. */
  const raiseLocalTo = (stored: number) => {
    if (forcedSaveOwed) return
    const store = deps.store()
    if (stored > store.localClickCount) store.setLocalClickCount(stored)
  }

  async function hydrateLocalClickCountFromDisk(): Promise<void> {
    const first = !hydrated
    hydrated = true
    const before = deps.countedClicks()
    const localBefore = parseSafeClickCount(deps.store().localClickCount)
    const stored = await loadKeyPressClickCount()
    if (!first) return raiseLocalTo(stored)
    // Every click this page counted is on top of what the file held at start.
    const countedSince = deps.countedClicks() - before
    raiseLocalTo(clampClickCountSum(stored + localBefore + countedSince))
  }

  async function resolveClickReportGrossTotal(): Promise<ClickReportGross> {
    const store = deps.store()
    if (store.userInfo === null) {
      const local = parseSafeClickCount(store.localClickCount)
      return { total: local, includedLocal: local }
    }
    const s0 = parseClickCount(store.userInfo.total_click_count)
    if (isFrozenClickCount(s0)) return { total: s0, includedLocal: parseSafeClickCount(store.localClickCount) }
    const stored = await loadKeyPressClickCount()
    const after = deps.store()
    const s1 = parseClickCount(after.userInfo?.total_click_count)
    const local = parseSafeClickCount(after.localClickCount)
    if (isFrozenClickCount(s1)) return { total: s1, includedLocal: local }
    raiseLocalTo(stored)
    const best = parseSafeClickCount(deps.store().localClickCount)
    return { total: clampClickCountSum(s1 + best), includedLocal: best }
  }

  async function loadCumulativeClickCount(): Promise<CumulativeClickRecord> {
    try {
      const result = (await clickCountCommands.loadCumulativeClickCount({ environment }, deps)) as Record<string, unknown> | null
      const env = String(result?.environment ?? '').trim()
      if (env !== environment) return { ...EMPTY_RECORD }
      return { count: parseClickCount(result?.count), cuid: normalizeClickAccountCuid(result?.cuid), environment: env }
    } catch (error) {
      fail('[cumulativeClickCount] load failed', 'load_failed', 'cumulative_click', error)
      return { ...EMPTY_RECORD }
    }
  }

  async function persistCumulativeClickCount(count: unknown, cuid: unknown): Promise<void> {
    const n = parseClickCount(count)
    if (isFrozenClickCount(n)) return
    const c = normalizeClickAccountCuid(cuid)
    if (c === '') return
    try {
      await clickCountCommands.saveCumulativeClickCount({ count: n, cuid: c, environment }, deps)
    } catch (error) {
      fail('[cumulativeClickCount] save failed', 'save_failed', 'cumulative_click', error)
    }
  }

  async function restoreCumulativeClickAfterLogin(): Promise<void> {
    const user = deps.store().userInfo
    if (user === null) return
    const cuid = normalizeClickAccountCuid(user.cuid)
    const server = parseClickCount(user.total_click_count)
    const record = await loadCumulativeClickCount()
    const stored = await loadKeyPressClickCount()
    raiseLocalTo(stored)
    const local = parseSafeClickCount(deps.store().localClickCount)
    const storedCuid = record.environment === environment ? record.cuid : ''
    const final = resolveFinalGrossAfterLogin(server, record.count, storedCuid, cuid, local)
    const next = isFrozenClickCount(final) ? 0 : Math.max(0, final - server)
    deps.store().setLocalClickCount(next)
    // Clicks the account's total took over leave the key-press file as well,
    // or the next save would raise the local count to them again.
    if (next < local) await persistKeyPressClickCount(next, { force: true })
    if (!isFrozenClickCount(final)) await persistCumulativeClickCount(final, cuid)
  }

  return {
    hydrateLocalClickCountFromDisk,
    loadCumulativeClickCount,
    loadKeyPressClickCount,
    normalizeClickAccountCuid,
    parseClickCount,
    persistCumulativeClickCount,
    persistKeyPressClickCount,
    resolveClickReportGrossTotal,
    restoreCumulativeClickAfterLogin,
    resolveFinalGrossAfterLogin,
  }
}

export type CumulativeClickStorage = ReturnType<typeof createCumulativeClickStorage>

/** The window's persistence module. */
export const cumulativeClickStorage: CumulativeClickStorage = createCumulativeClickStorage()

export const {
  hydrateLocalClickCountFromDisk,
  loadCumulativeClickCount,
  loadKeyPressClickCount,
  persistCumulativeClickCount,
  persistKeyPressClickCount,
  resolveClickReportGrossTotal,
  restoreCumulativeClickAfterLogin,
} = cumulativeClickStorage
