// The auxiliary windows: panel, login, about, open-source notice, the toast
// overlay, and keeping them on the pet window's monitor.

import { bareNativeCommand, nativeCommand } from './nativeCommand'

export interface ResizeLoginWindowPayload {
  width: number
  height: number
  keepPosition?: boolean
}

export const windowCommands = {
  openPanelWindow: nativeCommand<{ payload: { tab: string | null } }>('open_panel_window'),
  closePanelWindow: bareNativeCommand('close_panel_window'),
  raisePanelWindowAbovePets: bareNativeCommand('raise_panel_window_above_pets'),
  setPanelWindowCollapsed: nativeCommand<{ payload: { collapsed: boolean } }>('set_panel_window_collapsed'),
  /** Rejects while the force-update lock holds. */
  openLoginWindow: nativeCommand<{ intent?: string; compact?: boolean }>('open_login_window'),
  closeLoginWindow: bareNativeCommand('close_login_window'),
  resizeLoginWindowToContent: nativeCommand<{ payload: ResizeLoginWindowPayload }>('resize_login_window_to_content'),
  openAboutWindow: bareNativeCommand('open_about_window'),
  closeAboutWindow: bareNativeCommand('close_about_window'),
  openOssNoticeWindow: bareNativeCommand('open_oss_notice_window'),
  closeOssNoticeWindow: bareNativeCommand('close_oss_notice_window'),
  showToastOverlay: bareNativeCommand('show_toast_overlay'),
  setToastOverlayDrawn: nativeCommand<{ drawn: boolean }>('set_toast_overlay_drawn'),
  syncAuxWindowsToMainMonitor: bareNativeCommand('sync_aux_windows_to_main_monitor'),
}
