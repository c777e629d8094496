// The pet window: where it stands, which monitor it covers, what of it is
// drawn, and where it takes the pointer.

import type { ScreenSafeInsets } from '../dockGeometry'
import { bareNativeCommand, nativeCommand } from './nativeCommand'

/** A rectangle of the pet window in logical pixels; memberId only for a room member's pet. */
export interface MainHitRegion {
  left: number
  top: number
  width: number
  height: number
  memberId?: number
}

export interface SetMainHitRegionPayload {
  regions: readonly MainHitRegion[]
  inputRegions: readonly MainHitRegion[]
  updateNativeInput?: boolean
  windowPassthrough?: boolean
  nativeInput?: boolean
}

/** The part of the page the native window draws, in logical pixels of the page. */
export interface MainWindowFrame {
  x: number
  y: number
  width: number
  height: number
}

export interface ApplyPositionPayload {
  alwaysOnTop: boolean
  /** The corner name the settings hold. */
  position: string
  applyPosition: boolean
}

export const mainWindowCommands = {
  applyMainWindowPosition: nativeCommand<{ payload: ApplyPositionPayload }>('apply_main_window_position'),
  setMainWindowFullscreenShell: bareNativeCommand('set_main_window_fullscreen_shell'),
  syncMainWindowToCurrentMonitor: bareNativeCommand('sync_main_window_to_current_monitor'),
  /** The target monitor in physical pixels, first step of a monitor switch. */
  setMainWindowMonitorBounds: nativeCommand<{ payload: { x: number; y: number; width: number; height: number } }>(
    'set_main_window_monitor_bounds',
  ),
  finishMainWindowMonitorSwitch: bareNativeCommand('finish_main_window_monitor_switch'),
  /** Null draws the whole window. */
  setMainWindowFrame: nativeCommand<{ frame: MainWindowFrame | null }>('set_main_window_frame'),
  setMainSkipTaskbar: nativeCommand<{ skip: boolean }>('set_main_skip_taskbar'),
  /** The safe insets with the auto-hide edge and the full-screen flags. */
  getMainDesktopSafeArea: bareNativeCommand<Record<string, unknown>>('get_main_desktop_safe_area'),
  getMainTaskbarInsets: bareNativeCommand<ScreenSafeInsets>('get_main_taskbar_insets'),
}

export const pointerCommands = {
  setMainHitRegion: nativeCommand<{ payload: SetMainHitRegionPayload }>('set_main_hit_region'),
  setMainSwallowMouse: nativeCommand<{ enabled: boolean }>('set_main_swallow_mouse'),
  setMainForceCursorIgnore: nativeCommand<{ enabled: boolean; stableRgnHit?: boolean }>('set_main_force_cursor_ignore'),
  /** 'pointer', 'grab' or 'grabbing'; anything else is the default arrow. */
  setNativeInputCursor: nativeCommand<{ kind: string }>('set_native_input_cursor'),
  setOverlayCursor: nativeCommand<{ kind: string }>('set_overlay_cursor'),
}
