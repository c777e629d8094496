// The pet window's silent schedule: a check after a first delay, then every
// 30 minutes and whenever the network comes back, each announcing a version
// once. A new assets host checks at once. Started inside a component, the
// schedule stops with it.

import { getCurrentScope, onScopeDispose } from 'vue'
import { buildAppUpdateAvailableDetail, formatUpdateNotes, notifyAppUpdateAvailable } from './announce'
import { checkForAppUpdate } from './check'
import type { AppUpdateState } from './state'

export const SILENT_CHECK_INTERVAL_MS = 1_800_000

export async function runSilentAppUpdateCheck(flow: AppUpdateState): Promise<void> {
  if (flow.silentCheckRunning) return
  flow.silentCheckRunning = true
  try {
    const result = await checkForAppUpdate(flow)
    if (result.kind !== 'available' || result.update.version === flow.lastSilentNotifiedVersion) return
    const detail = await buildAppUpdateAvailableDetail(flow, {
      currentVersion: result.currentVersion,
      newVersion: result.update.version,
      notes: formatUpdateNotes(flow, result.update),
      update: result.update,
    })
    await notifyAppUpdateAvailable(flow, detail)
    flow.lastSilentNotifiedVersion = result.update.version
  } catch (error) {
    console.warn('[updater] 静默检查更新失败:', error)
    flow.deps.logDiagnostic('silent_check_failed', { reason_code: flow.deps.reasonCode(error) }, 'warn')
  } finally {
    flow.silentCheckRunning = false
  }
}

export function stopSilentAppUpdateCheck(flow: AppUpdateState): void {
  const deps = flow.deps
  if (flow.delayTimer !== null) deps.clearTimeout(flow.delayTimer)
  if (flow.interval !== null) deps.clearInterval(flow.interval)
  flow.stopNetworkWatch?.()
  flow.delayTimer = flow.interval = flow.stopNetworkWatch = null
}

export function scheduleSilentAppUpdateCheck(flow: AppUpdateState, firstDelayMs = 5000): void {
  const deps = flow.deps
  if (!deps.enabled()) return
  stopSilentAppUpdateCheck(flow)
  const generation = ++flow.scheduleGeneration
  const whenOnline = () => {
    if (deps.networkStatus() === 'online') void runSilentAppUpdateCheck(flow)
  }
  flow.delayTimer = deps.setTimeout(() => {
    flow.delayTimer = null
    whenOnline()
    flow.interval = deps.setInterval(whenOnline, SILENT_CHECK_INTERVAL_MS)
  }, firstDelayMs)
  let last = deps.networkStatus()
  flow.stopNetworkWatch = deps.watchNetwork((status) => {
    const before = last
    last = status
    if (status === 'online' && before !== 'online') void runSilentAppUpdateCheck(flow)
  })
  if (getCurrentScope())
    onScopeDispose(() => {
      if (flow.scheduleGeneration === generation) stopSilentAppUpdateCheck(flow)
    })
}

/** Takes the assets host that names the manifest; a new one checks at once unless told not to. */
export function setUpdaterAssetsHost(flow: AppUpdateState, host: string, options: { triggerSilentCheck?: boolean } = {}): void {
  const deps = flow.deps
  const normalized = host.trim().replace(/\/+$/, '')
  if (normalized === '' || deps.isIgnoredAssetsHost(normalized)) return
  const changed = normalized !== flow.assetsHost
  flow.assetsHost = normalized
  if (changed && options.triggerSilentCheck !== false && deps.enabled() && deps.networkStatus() === 'online')
    void runSilentAppUpdateCheck(flow)
}
