// Keeps the pet inside the usable desktop while the taskbar, the foreground
// application and the monitor change: every 1500 ms, on each window resize
// and once at mount (one run at a time; calls during a run are dropped). Its
// questions to the native side are asked together: one message per run.

import type { Ref } from 'vue'
import { currentMonitor } from '../../shell/bridge'
import { clampFullscreenDockPosition, type DockPosition } from '../../shell/dockGeometry'
import { displayFingerprint } from '../displaySwitch/displayList'
import { askDesktopSafeArea, getDesktopSafeInsets, getTaskbarRevealEdge, isForegroundApplicationFullscreen, isForegroundFullscreen } from './desktopSafeArea'
import { ensureMainFullscreenShell } from './mainWindowShell'

export const DESKTOP_REFRESH_INTERVAL_MS = 1500
const MOVE_EPSILON = 0.5

export interface DesktopRefreshDeps {
  dockPosition: Ref<DockPosition>
  petScale(): number
  layoutReady(): boolean
  /** A display switch holds a placement snapshot, or the pet or its scale is being dragged. */
  busy(): boolean
  viewport(): { width: number; height: number }
  monitorKey(): Promise<string | null>
  ensureFullscreenShell(): Promise<void>
  /** Asks for the safe area; the answers apply when the function it gives is called. */
  askSafeArea(): Promise<() => unknown>
  onForegroundApplicationFullscreen(fullscreen: boolean): void
  savePlacement(): void
  afterDisplayModeChange(): void
  syncHitRegions(): void
}

export const defaultMonitorKey = async (): Promise<string | null> => {
  const monitor = await currentMonitor()
  return monitor ? `${displayFingerprint(monitor)}@${monitor.scaleFactor}` : null
}

export function useDesktopRefresh(deps: DesktopRefreshDeps) {
  let running = false
  let lastMonitorKey: string | null = null
  const signature = () => JSON.stringify([getDesktopSafeInsets(), getTaskbarRevealEdge()])

  async function refreshDesktopState(): Promise<void> {
    if (running) return
    running = true
    try {
      const before = signature()
      const safeArea = deps.askSafeArea()
      let displayChanged = false
      if (!deps.busy()) {
        const key = await deps.monitorKey()
        // The first key only sets the baseline: the mount's placement already fits the window to its monitor.
        if (key !== null && key !== lastMonitorKey) {
          displayChanged = lastMonitorKey !== null
          lastMonitorKey = key
          if (displayChanged)
            await deps.ensureFullscreenShell().catch((error: unknown) => console.warn('[main-fullscreen-shell] display-mode reconciliation failed', error))
        }
      }
      // After a move to another monitor the answers asked before it are of the old one.
      if (displayChanged) (await deps.askSafeArea())()
      else (await safeArea)()
      deps.onForegroundApplicationFullscreen(isForegroundApplicationFullscreen())
      let clamped = false
      if (deps.layoutReady() && !deps.busy() && !isForegroundFullscreen()) {
        const dock = deps.dockPosition.value
        const v = deps.viewport()
        const next = clampFullscreenDockPosition(dock.left, dock.top, deps.petScale(), v.width, v.height, getDesktopSafeInsets())
        if (Math.abs(next.left - dock.left) > MOVE_EPSILON || Math.abs(next.top - dock.top) > MOVE_EPSILON) {
          deps.dockPosition.value = next
          deps.savePlacement()
          clamped = true
        }
      }
      if (displayChanged) deps.afterDisplayModeChange()
      if (displayChanged || clamped || signature() !== before) deps.syncHitRegions()
    } catch (error) {
      console.warn('[taskbar-insets] desktop state refresh failed', error)
    } finally {
      running = false
    }
  }

  return { refreshDesktopState }
}

export const desktopRefreshDefaults = {
  monitorKey: defaultMonitorKey,
  ensureFullscreenShell: () => ensureMainFullscreenShell(),
  askSafeArea: () => askDesktopSafeArea(),
}
