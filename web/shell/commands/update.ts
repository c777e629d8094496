// The forced update and the maintenance notice: the native check, the update
// window, the lock, and the notice window's steps.

import type { MaintenanceNoticePayload } from '../modalBridge'
import { bareNativeCommand, nativeCommand } from './nativeCommand'

/** What the update window shows. */
export interface AppUpdateAvailableDetail {
  currentVersion: string
  newVersion: string
  notes: string
  notesByLocale?: Record<string, string>
  installerUrl?: string
  requiresManualDownload?: boolean
}

/** A newer release the native check found; `rid` names it in the updater's later calls. */
export interface UpdateMetadata {
  rid: number
  currentVersion: string
  version: string
  date: string | null
  body: string | null
  rawJson: unknown
}

export const updateCommands = {
  /** Null when the release named by the manifest at `endpoint` is not newer. */
  checkAppUpdate: nativeCommand<{ endpoint: string }, UpdateMetadata | null>('check_app_update'),
  /** True when the update window was shown. */
  openUpdateWindow: nativeCommand<{ detail: AppUpdateAvailableDetail }, boolean>('open_update_window'),
  closeUpdateWindow: bareNativeCommand('close_update_window'),
  getAppUpdateDetail: bareNativeCommand<AppUpdateAvailableDetail | null>('get_app_update_detail'),
  isForceUpdateLocked: bareNativeCommand<boolean>('is_force_update_locked'),
}

export const maintenanceCommands = {
  openMaintenanceNotice: nativeCommand<{ payload?: MaintenanceNoticePayload | null }>('open_maintenance_notice'),
  getMaintenanceNoticePayload: bareNativeCommand<MaintenanceNoticePayload | null>('get_maintenance_notice_payload'),
  hasMaintenanceNotice: bareNativeCommand<boolean>('has_maintenance_notice'),
  hideMainAfterMaintenanceNoticeReady: bareNativeCommand('hide_main_after_maintenance_notice_ready'),
  exitMaintenanceApp: bareNativeCommand('exit_maintenance_app'),
}
