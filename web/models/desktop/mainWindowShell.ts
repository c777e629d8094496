// The pet window's shell: it covers its whole monitor, takes the corner the
// settings name, and announces layout changes to the pet page.

import { getBridge, LogicalPosition, LogicalSize, type Bridge } from '../../shell/bridge'
import { mainWindowCommands } from '../../shell/commands/mainWindow'
import { loadDesktopPlimSettings, MAIN_WINDOW_ALWAYS_ON_TOP } from '../../shell/desktopSettings'
import { mainPetDockOriginForFullscreenCorner } from '../../shell/dockGeometry'
import { MAIN_WINDOW_LABEL } from '../../shell/windowTitle'
import { getDesktopSafeInsets, refreshDesktopSafeArea } from './desktopSafeArea'
import { markWindowWhole } from './petWindowFrame'

export const MAIN_WINDOW_LAYOUT_EVENT = 'plim-main-window-layout'

/** Makes the pet window cover its monitor; without the command, through the window API. */
export async function ensureMainFullscreenShell(bridge: Bridge = getBridge()): Promise<void> {
  try {
    await mainWindowCommands.setMainWindowFullscreenShell(bridge)
    markWindowWhole()
    return
  } catch (error) {
    console.warn('[main-fullscreen-shell] invoke failed, fallback to window API', error)
  }
  const win = bridge.windowByLabel(MAIN_WINDOW_LABEL)
  const monitor = (await win.currentMonitor().catch(() => null)) ?? (await bridge.primaryMonitor())
  if (!monitor) throw new Error('无法获取显示器')
  const scale = monitor.scaleFactor || 1
  await win.setPosition(new LogicalPosition(monitor.position.x / scale, monitor.position.y / scale))
  await win.setSize(new LogicalSize(monitor.size.width / scale, monitor.size.height / scale))
  await mainWindowCommands.syncMainWindowToCurrentMonitor(bridge).catch(() => {})
  markWindowWhole()
}

/** True when the pet window covers its monitor, false when that failed (logged). */
export async function clampMainWindowToMonitor(bridge: Bridge = getBridge()): Promise<boolean> {
  try {
    await ensureMainFullscreenShell(bridge)
    return true
  } catch (error) {
    console.warn('[main-window-pos] clamp failed', error)
    return false
  }
}

/** Places the pet in the stored corner; the dock snap is the caller's placement. */
export async function applyMainWindowPlacement(
  options: { snapDockToContentOrigin?: (left: number, top: number) => void } = {},
  bridge: Bridge = getBridge(),
): Promise<void> {
  const settings = loadDesktopPlimSettings()
  await ensureMainFullscreenShell(bridge)
  await mainWindowCommands.applyMainWindowPosition(
    { payload: { alwaysOnTop: MAIN_WINDOW_ALWAYS_ON_TOP, position: settings.position, applyPosition: false } },
    bridge,
  )
  if (!options.snapDockToContentOrigin) return
  try {
    await refreshDesktopSafeArea(bridge)
    const win = bridge.getCurrentWindow()
    const [scale, size] = await Promise.all([win.scaleFactor(), win.innerSize()])
    const origin = mainPetDockOriginForFullscreenCorner(settings.position, settings.petScale, size.width / scale, size.height / scale, getDesktopSafeInsets())
    options.snapDockToContentOrigin(origin.left, origin.top)
  } catch (error) {
    console.warn('[main-window-pos] fullscreen dock corner failed', error)
  }
}

/** Tells this window (a DOM event) and the pet page (the bus) that the layout changed. */
export function emitMainWindowLayout(reason: string, bridge: Bridge = getBridge()): Promise<void> {
  window.dispatchEvent(new CustomEvent(MAIN_WINDOW_LAYOUT_EVENT, { detail: { reason } }))
  return bridge.emit(MAIN_WINDOW_LAYOUT_EVENT, { reason })
}

export function isMainWindowLayoutEvent(event: Event): boolean {
  return event.type === MAIN_WINDOW_LAYOUT_EVENT
}
