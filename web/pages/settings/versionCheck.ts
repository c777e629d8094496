// The interactive update check of the settings tab: one at a time, its
// outcome as the status line under the version.

import { ref } from 'vue'
import type { AppUpdateAvailableDetail, UpdateCheckResult, UpdateHandle } from '../../services/appUpdate'

export interface VersionCheckDeps {
  enabled: boolean
  check(): Promise<UpdateCheckResult>
  formatNotes(update: UpdateHandle): string
  buildDetail(input: { currentVersion: string; newVersion: string; notes: string; update: UpdateHandle }): Promise<AppUpdateAvailableDetail>
  notify(detail: AppUpdateAvailableDetail): Promise<void>
  text(key: string, values?: Record<string, unknown>): string
  trackCheck(): void
  trackSuccess(): void
  trackFailure(code: string): void
}

export function createVersionCheck(deps: VersionCheckDeps) {
  const checking = ref(false)
  const status = ref('')

  async function run(): Promise<void> {
    if (!deps.enabled || checking.value) return
    deps.trackCheck()
    checking.value = true
    status.value = deps.text('setting_version_checking')
    try {
      const result = await deps.check()
      if (result.kind === 'none') {
        deps.trackSuccess()
        status.value = deps.text('setting_version_latest', { version: result.currentVersion })
      } else if (result.kind === 'error') {
        deps.trackFailure('check_failed')
        status.value = deps.text('setting_version_check_failed')
      } else if (result.kind === 'disabled') {
        deps.trackFailure('updater_disabled')
        status.value = deps.text('setting_version_disabled')
      } else {
        deps.trackSuccess()
        const newVersion = result.update.version
        status.value = deps.text('setting_version_new_confirm', { version: newVersion })
        const detail = await deps.buildDetail({
          currentVersion: result.currentVersion,
          newVersion,
          notes: deps.formatNotes(result.update),
          update: result.update,
        })
        await deps.notify(detail)
      }
    } catch (error) {
      console.error('检查/安装更新失败:', error)
      deps.trackFailure('api_error')
      status.value =
        error instanceof Error ? deps.text('setting_version_update_failed', { message: error.message }) : deps.text('setting_version_update_fail')
    } finally {
      checking.value = false
    }
  }

  return { checking, status, run }
}
