// The update page's side of the forced update: the dialog over this page's
// services, and the details it receives by event or reads back from the
// native side when the window is shown.

import { invoke } from '../../shell/bridge'
import { updateCommands } from '../../shell/commands/update'
import { i18n } from '../../shell/i18n'
import { listenAppUpdateAvailable, listenUpdateModalOpen } from '../../shell/modalBridge'
import { quitApp } from '../../shell/quitApp'
import { useScopedListeners } from '../../shell/scopedListeners'
import { showToast } from '../../services/toast'
import { reportAppUpdate, reportAppUpdateBegin, reportAppUpdateFail, reportAppUpdateManualDownload } from '../../analytics/tracking'
import { reportAlert } from '../../services/alertReport'
import { buildAppUpdateAvailableDetail, requestAppUpdateInstall } from '../../services/appUpdate'
import type { AppUpdateAvailableDetail } from '../../services/appUpdate'
import { resolveDownloadPageUrl } from '../../services/appUpdate'
import { diagnosticErrorCode, logDiagnostic } from '../../services/diagnosticLog'
import { useForcedAppUpdate, type ForcedUpdateDeps } from './useForcedAppUpdate'

/** The update dialog's events, to the collector. */
const UPDATE_TRACKING: Readonly<Record<string, (fields?: Record<string, unknown>) => void>> = {
  app_update: () => reportAppUpdate(),
  app_update_begin: () => reportAppUpdateBegin(),
  app_update_fail: (fields) => reportAppUpdateFail(fields?.error_code),
  app_update_manual_download: () => reportAppUpdateManualDownload(),
}

/** This build's download hosts and its configured download page (the global production one). */
const DOWNLOAD_HOSTS = { test: 'dl-test.nolumoxle.example', inlandProd: 'dl.nolumoxle.example.cn', foreignProd: 'dl.nolumoxle.example' }
const DOWNLOAD_PAGE_URL = `https://${DOWNLOAD_HOSTS.foreignProd}/download/`

function pageDeps(): ForcedUpdateDeps {
  const diagnostic = (event: string, fields: Record<string, unknown>, level: 'info' | 'warn' | 'error') =>
    void logDiagnostic('UPDATE', event, fields as never, level)
  return {
    translate: (key, values) => (values ? i18n.global.t(key, values) : i18n.global.t(key)),
    buildDetail: (input) => buildAppUpdateAvailableDetail(input),
    requestInstall: (onProgress) => requestAppUpdateInstall(onProgress),
    downloadPageUrl: () => resolveDownloadPageUrl(i18n.global.locale.value, DOWNLOAD_PAGE_URL, DOWNLOAD_HOSTS, ''),
    openDownloadPage: async (url) => {
      if (url.trim() === '') throw new Error(i18n.global.t('update_download_page_missing'))
      await invoke('plugin:opener|open_url', { url: url.trim() })
    },
    showToast: (text, durationMs) => showToast(text, durationMs),
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    quit: () => quitApp(),
    logDiagnostic: diagnostic,
    reasonCode: diagnosticErrorCode,
    reportAlert,
    track: (event, fields) => UPDATE_TRACKING[event]?.(fields),
  }
}

export function useForcedUpdatePage(deps: ForcedUpdateDeps = pageDeps()) {
  const dialog = useForcedAppUpdate(deps)
  let detailCounter = 0
  // Held until stop(), or until the page's scope ends when it is made inside one.
  const listeners = useScopedListeners()

  function receive(detail: AppUpdateAvailableDetail, source: 'event' | 'native_snapshot'): void {
    if (listeners.ended) return
    detailCounter += 1
    deps.logDiagnostic('detail_received', { source, version: detail.newVersion }, 'info')
    try {
      dialog.showUpdateConfirm(detail)
    } catch (error) {
      deps.logDiagnostic('overlay_failed', { reason_code: deps.reasonCode(error) }, 'error')
    }
  }

  async function restoreSnapshot(): Promise<void> {
    const counter = detailCounter
    try {
      const detail = await updateCommands.getAppUpdateDetail()
      // A detail that came by event meanwhile is newer.
      if (listeners.ended || counter !== detailCounter || detail === null) return
      receive(detail, 'native_snapshot')
    } catch (error) {
      deps.logDiagnostic('detail_restore_failed', { reason_code: deps.reasonCode(error) }, 'error')
    }
  }

  async function start(): Promise<void> {
    try {
      for (const bind of [
        () => listenAppUpdateAvailable<AppUpdateAvailableDetail>((detail) => receive(detail, 'event')),
        () => listenUpdateModalOpen(() => void restoreSnapshot()),
      ]) {
        await listeners.keep(bind())
        if (listeners.ended) return
      }
      deps.logDiagnostic('listeners_ready', {}, 'info')
      await restoreSnapshot()
    } catch (error) {
      deps.logDiagnostic('listeners_failed', { reason_code: deps.reasonCode(error) }, 'error')
    }
  }

  function stop(): void {
    listeners.end()
  }

  return { ...dialog, start, stop }
}
