// Installs run in the window `main`: another window without an update of its
// own relays the request over the bus and follows its session's progress
// there; `main` serves one request at a time and reports a failure back.

import { downloadAndInstallAppUpdate, newSessionId } from './install'
import { messageOf, type AppUpdateState, type InstallProgress, type Unlisten } from './state'

export const INSTALL_RELAY_LIMIT_MS = 600_000
export const APP_UPDATE_INSTALL_REQUEST_EVENT = 'plim-app-update-install-request'
export const APP_UPDATE_INSTALL_PROGRESS_EVENT = 'plim-app-update-install-progress'
export const APP_UPDATE_INSTALL_FAILED_EVENT = 'plim-app-update-install-failed'

export function requestAppUpdateInstall(flow: AppUpdateState, onProgress: (progress: InstallProgress) => void = () => {}): Promise<void> {
  const deps = flow.deps
  const sessionId = newSessionId(flow)
  if (flow.cachedUpdate) return downloadAndInstallAppUpdate(flow, flow.cachedUpdate, onProgress, sessionId)
  if (deps.windowLabel() === 'main' || !deps.enabled()) return downloadAndInstallAppUpdate(flow, null, onProgress, sessionId)
  return new Promise<void>((_resolve, reject) => {
    const unlisteners: Unlisten[] = []
    let settled = false
    let timer: unknown = null
    const failWith = (message: string) => {
      if (settled) return
      settled = true
      if (timer !== null) deps.clearTimeout(timer)
      unlisteners.forEach((stop) => stop())
      reject(new Error(message))
    }
    const start = async () => {
      unlisteners.push(
        await deps.listen<InstallProgress>(APP_UPDATE_INSTALL_PROGRESS_EVENT, (payload) => {
          if (!settled && payload?.sessionId === sessionId) onProgress(payload)
        }),
      )
      unlisteners.push(
        await deps.listen<{ sessionId: string; message?: string }>(APP_UPDATE_INSTALL_FAILED_EVENT, (payload) => {
          if (payload?.sessionId === sessionId) failWith(payload.message || deps.translate('update_failed_retry'))
        }),
      )
      if (settled) return unlisteners.forEach((stop) => stop())
      await deps.emit(APP_UPDATE_INSTALL_REQUEST_EVENT, { sessionId })
      timer = deps.setTimeout(() => failWith(deps.translate('update_install_timeout')), INSTALL_RELAY_LIMIT_MS)
    }
    start().catch((error: unknown) => failWith(messageOf(error)))
  })
}

/** In the window `main`, serves the other windows' install requests; resolves to the unbind function. */
export async function bindMainWindowAppUpdateInstaller(flow: AppUpdateState): Promise<Unlisten> {
  const deps = flow.deps
  if (deps.windowLabel() !== 'main') return () => {}
  let running = false
  return deps.listen<{ sessionId?: string }>(APP_UPDATE_INSTALL_REQUEST_EVENT, (payload) => {
    if (running) return
    running = true
    const sessionId = payload?.sessionId || newSessionId(flow)
    downloadAndInstallAppUpdate(flow, null, (progress) => void deps.emit(APP_UPDATE_INSTALL_PROGRESS_EVENT, progress), sessionId)
      .catch((error: unknown) => {
        console.error('[updater] main 安装失败:', error)
        deps.reportAlert('update:install_failed')
        deps.logDiagnostic('install_failed', { stage: 'download_or_install', reason_code: deps.reasonCode(error) }, 'error')
        void deps.emit(APP_UPDATE_INSTALL_FAILED_EVENT, { sessionId, message: messageOf(error) })
      })
      .finally(() => {
        running = false
      })
  })
}
