// Keeps the pet inside the usable desktop while the taskbar, the foreground
// application and the monitor change: every 1500 ms, on each window resize
// and once at mount (one run at a time; calls during a run are dropped). Its
// questions to the native side are asked together: one message per run.
// Once the native side tells of its changes ("plim-desktop-changed"), a tick
// asks only after one came: on a quiet desktop the answers of the last
// question are the desktop's, and the tick applies them without a message.

import type { Ref } from 'vue'
import { currentMonitor, getBridge, type UnlistenFn } from '../../shell/bridge'
import { clampFullscreenDockPosition, type DockPosition } from '../../shell/dockGeometry'
import { displayFingerprint } from '../../models/desktop/displayList'
import { askDesktopSafeArea, getDesktopSafeInsets, getTaskbarRevealEdge, isForegroundApplicationFullscreen, isForegroundFullscreen, wasDesktopSafeAreaAnswered } from '../../models/desktop/desktopSafeArea'
import { ensureMainFullscreenShell } from '../../models/desktop/mainWindowShell'

export const DESKTOP_REFRESH_INTERVAL_MS = 1500
export const DESKTOP_CHANGED_EVENT = 'plim-desktop-changed'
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
  /** Calls back on each change the native side tells of. */
  listenDesktopChanged(callback: () => void): Promise<UnlistenFn>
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
  // Until the native side is heard telling of changes, every tick asks.
  let told = false
  let changed = true
  const signature = () => JSON.stringify([getDesktopSafeInsets(), getTaskbarRevealEdge()])

  /** A run; `ask` false applies the last answers again without asking. */
  async function refreshDesktopState(ask = true): Promise<void> {
    if (running) return
    running = true
    try {
      const before = signature()
      // A busy run reads no monitor: a change it would have found waits for the next.
      if (ask && !deps.busy()) changed = false
      const safeArea = ask ? deps.askSafeArea() : Promise.resolve(() => undefined)
      let displayChanged = false
      if (ask && !deps.busy()) {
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
      // An answer that did not come is asked for again on the next tick.
      if (ask && !wasDesktopSafeAreaAnswered()) changed = true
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
      if (ask) changed = true
      console.warn('[taskbar-insets] desktop state refresh failed', error)
    } finally {
      running = false
    }
  }

  /** The 1500 ms tick: asks when the desktop may have changed since the last question. */
  function refreshDesktopStateOnTick(): Promise<void> {
    return refreshDesktopState(!told || changed)
  }

  /** Listens to the native side's changes; from then on a quiet tick asks nothing. */
  async function listenDesktopChanges(): Promise<UnlistenFn> {
    const stop = await deps.listenDesktopChanged(() => {
      changed = true
    })
    told = true
    // A change before the listener was in place went unheard: ask once more.
    changed = true
    return stop
  }

  /** A change the page itself made (its window moved to another monitor): the next tick asks. */
  function noteDesktopChanged(): void {
    changed = true
  }

  return { refreshDesktopState, refreshDesktopStateOnTick, listenDesktopChanges, noteDesktopChanged }
}

export const desktopRefreshDefaults = {
  monitorKey: defaultMonitorKey,
  ensureFullscreenShell: () => ensureMainFullscreenShell(),
  askSafeArea: () => askDesktopSafeArea(),
  listenDesktopChanged: (callback: () => void) => getBridge().listen(DESKTOP_CHANGED_EVENT, () => callback()),
}
