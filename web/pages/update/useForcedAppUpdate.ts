// The update dialog of the window `update`: puts up an offered release and
// carries the user's choice (install, download by hand, quit) through its
// phases. The installing and exiting marks turn every later button into a no-op.

import { nextTick, ref } from 'vue'
import type { AppUpdateAvailableDetail, InstallProgress } from '../../services/appUpdate'

export type ForcedUpdatePhase = 'confirm' | 'downloading' | 'failed' | 'exiting'

export interface ForcedUpdateDeps {
  translate(key: string, values?: Record<string, unknown>): string
  buildDetail(input: {
    currentVersion: string
    newVersion: string
    notes: string
    notesByLocale?: Record<string, string>
  }): Promise<AppUpdateAvailableDetail>
  requestInstall(onProgress: (progress: InstallProgress) => void): Promise<void>
  downloadPageUrl(): string
  openDownloadPage(url: string): Promise<void>
  showToast(text: string, durationMs: number): void
  wait(ms: number): Promise<void>
  quit(): Promise<void>
  logDiagnostic(event: string, fields: Record<string, unknown>, level: 'info' | 'warn' | 'error'): void
  reasonCode(error: unknown): string
  reportAlert(key: string): void
  track(event: string, fields?: Record<string, unknown>): void
}

/** Why an install failed, for the failure tracking. */
export function classifyUpdateInstallError(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error)
  if (/超时|timeout/i.test(text)) return 'install_timeout'
  if (['没有待安装', '请先检查更新', '更新功能未启用', '当前已是最新'].some((part) => text.includes(part)))
    return 'update_missing'
  return 'install_failed'
}

export function useForcedAppUpdate(deps: ForcedUpdateDeps) {
  const appUpdateOverlayOpen = ref(false)
  const appUpdateDetail = ref<AppUpdateAvailableDetail | null>(null)
  const appUpdatePhase = ref<ForcedUpdatePhase>('confirm')
  const appUpdateStatusText = ref('')
  const appUpdateProgressPercent = ref<number | null>(null)
  let installing = false
  let exiting = false
  let highestPercent = 0
  let generation = 0

  const isManual = () => appUpdateDetail.value?.requiresManualDownload === true
  const confirmHint = () => deps.translate(isManual() ? 'update_manual_hint' : 'update_confirm_hint')

  function showUpdateConfirm(detail: AppUpdateAvailableDetail): void {
    if (installing || exiting) return
    if (appUpdateOverlayOpen.value && appUpdateDetail.value?.newVersion === detail.newVersion) return
    generation += 1
    const mine = generation
    appUpdateDetail.value = { ...detail, requiresManualDownload: detail.requiresManualDownload ?? true }
    appUpdatePhase.value = 'confirm'
    appUpdateProgressPercent.value = null
    appUpdateStatusText.value = confirmHint()
    appUpdateOverlayOpen.value = true
    void nextTick(() => {
      deps.logDiagnostic('overlay_ready', { version: detail.newVersion }, 'info')
      try {
        deps.track('app_update')
      } catch (error) {
        console.warn('[updater] update impression failed', error)
      }
    })
    if ((detail.installerUrl ?? '').trim() !== '' && detail.requiresManualDownload !== undefined) return
    deps
      .buildDetail({
        currentVersion: detail.currentVersion,
        newVersion: detail.newVersion,
        notes: detail.notes,
        notesByLocale: detail.notesByLocale,
      })
      .then((rebuilt) => {
        if (mine !== generation || installing || exiting || appUpdatePhase.value !== 'confirm') return
        const shown = appUpdateDetail.value!
        // Only blanks are filled: a manual flag the detail carried stays.
        appUpdateDetail.value = {
          ...shown,
          installerUrl: (detail.installerUrl ?? '').trim() !== '' ? detail.installerUrl : rebuilt.installerUrl,
          requiresManualDownload: detail.requiresManualDownload ?? rebuilt.requiresManualDownload,
        }
        appUpdateStatusText.value = confirmHint()
      })
      .catch((error: unknown) => console.warn('[updater] enrich update detail failed', error))
  }

  function onProgress(progress: InstallProgress): void {
    if (progress.phase === 'installing') {
      appUpdateProgressPercent.value = null
      appUpdateStatusText.value = deps.translate('update_installing')
    } else if (progress.percent === null) {
      appUpdateProgressPercent.value = null
      appUpdateStatusText.value = deps.translate('update_downloading')
    } else {
      highestPercent = Math.max(highestPercent, progress.percent)
      appUpdateProgressPercent.value = highestPercent
      appUpdateStatusText.value = deps.translate('update_downloading_progress', { percent: highestPercent })
    }
  }

  async function confirmForcedUpdate(): Promise<void> {
    if (!appUpdateDetail.value || installing || exiting) return
    if (isManual()) return downloadInstallerPackage()
    deps.track('app_update_begin')
    installing = true
    appUpdatePhase.value = 'downloading'
    appUpdateProgressPercent.value = 0
    highestPercent = 0
    appUpdateStatusText.value = deps.translate('update_downloading')
    try {
      await deps.requestInstall(onProgress)
    } catch (error) {
      console.error('[updater] 强制更新失败:', error)
      deps.reportAlert('update:install_failed')
      deps.track('app_update_fail', { error_code: classifyUpdateInstallError(error) })
      appUpdatePhase.value = 'failed'
      appUpdateStatusText.value =
        error instanceof Error
          ? deps.translate('setting_version_update_failed', { message: error.message })
          : deps.translate('update_failed_retry')
      installing = false
    }
  }

  async function downloadInstallerPackage(): Promise<void> {
    if (exiting || installing) return
    const url = deps.downloadPageUrl()
    if (url === '') {
      deps.logDiagnostic('manual_download_failed', { stage: 'resolve_url', reason_code: 'url_missing' }, 'error')
      deps.track('app_update_fail', { error_code: 'download_url_missing' })
      appUpdatePhase.value = 'failed'
      appUpdateStatusText.value = deps.translate('update_open_download_failed')
      return
    }
    installing = true
    try {
      await deps.openDownloadPage(url)
      deps.track('app_update_manual_download')
      exiting = true
      const text = deps.translate('update_download_opened_exiting')
      appUpdatePhase.value = 'exiting'
      appUpdateProgressPercent.value = null
      appUpdateStatusText.value = text
      deps.showToast(text, 500)
      await deps.wait(500)
      await deps.quit()
    } catch (error) {
      console.error('[updater] 打开下载页失败:', error)
      deps.reportAlert('update:manual_download_open_failed')
      deps.logDiagnostic('manual_download_failed', { stage: 'open_or_exit', reason_code: deps.reasonCode(error) }, 'error')
      deps.track('app_update_fail', { error_code: 'open_download_failed' })
      exiting = false
      installing = false
      appUpdatePhase.value = 'failed'
      appUpdateStatusText.value =
        error instanceof Error && error.message.trim() !== '' ? error.message : deps.translate('update_open_download_failed')
    }
  }

  function cancelForcedUpdate(): void {
    if (installing || exiting) return
    void deps.quit()
  }

  return {
    appUpdateOverlayOpen,
    appUpdateDetail,
    appUpdatePhase,
    appUpdateStatusText,
    appUpdateProgressPercent,
    showUpdateConfirm,
    confirmForcedUpdate,
    retryForcedUpdate: confirmForcedUpdate,
    downloadInstallerPackage,
    cancelForcedUpdate,
  }
}
