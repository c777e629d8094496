// The pet window's frame: at rest the native side draws only the part of the
// window around the pet (its chests, popups, bubbles, fan and count), so that
// each new frame of the page is painted and copied for that part alone; for a
// drag, while room members' pets stand on the desktop or while anything lays
// the page out, all of the window is drawn. The window keeps covering its
// monitor and the page its viewport and coordinates: only what is drawn of it
// changes.

import { getBridge, type Bridge } from '../../shell/bridge'
import { mainWindowCommands } from '../../shell/commands/mainWindow'

export interface FrameRect {
  x: number
  y: number
  width: number
  height: number
}

/**
 * Room around the pet's own box that the resting frame keeps for what rises above it or hangs
 * beside it: the emote fan and the chests beside, the two chests' reward popups stacked above.
 */
export const FRAME_PAD = { left: 90, right: 90, top: 300, bottom: 16 } as const
/** The dock's unscaled box and the point it is scaled about (see the page's style). */
const DOCK = { width: 272, height: 331, originX: 124, originY: 331 } as const

let holds = 0
let resync: (() => void) | null = null
// The frame last asked of the native side: null while the window shows all of its content.
let shown: FrameRect | null = null

/**
 * Keeps the window showing its whole monitor until the returned release is called (a layout or a
 * monitor switch under way); the frame is brought back to the pet then.
 */
export function holdWholeMonitor(): () => void {
  holds += 1
  if (holds === 1) resync?.()
  let released = false
  return () => {
    if (released) return
    released = true
    holds -= 1
    if (holds === 0) resync?.()
  }
}

/** The window was moved or sized to its monitor: the native side draws all of it again. */
export function markWindowWhole(): void {
  shown = null
}

/** The resting frame around a dock at (left, top) drawn at `scale`, inside the monitor. */
export function restingFrame(left: number, top: number, scale: number, monitor: { width: number; height: number }): FrameRect {
  const boxLeft = left + DOCK.originX * (1 - scale)
  const boxTop = top + DOCK.originY * (1 - scale)
  const x0 = Math.max(0, Math.floor(boxLeft - FRAME_PAD.left * scale))
  const y0 = Math.max(0, Math.floor(boxTop - FRAME_PAD.top * scale))
  const x1 = Math.min(monitor.width, Math.ceil(boxLeft + (DOCK.width + FRAME_PAD.right) * scale))
  const y1 = Math.min(monitor.height, Math.ceil(boxTop + (DOCK.height + FRAME_PAD.bottom) * scale))
  return { x: x0, y: y0, width: Math.max(1, x1 - x0), height: Math.max(1, y1 - y0) }
}

const same = (a: FrameRect | null, b: FrameRect | null) =>
  a === b || (a !== null && b !== null && a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height)

export interface WindowFrameDeps {
  /** The window must show its whole monitor now (a drag, a snap, room pets, the layout not done). */
  wantWhole(): boolean
  dock(): { left: number; top: number }
  petScale(): number
  bridge?: Bridge
}

/** Frames the window to the pet at rest and shows the monitor otherwise; one change at a time, the newest wish wins. */
export function useWindowFrame(deps: WindowFrameDeps) {
  const bridge = deps.bridge ?? getBridge()
  let running = false
  let again = false
  let disposed = false
  resync = () => void syncWindowFrame()

  function wanted(): FrameRect | null {
    if (deps.wantWhole() || holds > 0) return null
    const dock = deps.dock()
    // The viewport is the monitor's whatever is drawn of it.
    return restingFrame(dock.left, dock.top, deps.petScale(), { width: window.innerWidth, height: window.innerHeight })
  }

  async function once(): Promise<void> {
    const next = wanted()
    if (same(next, shown)) return
    await mainWindowCommands.setMainWindowFrame({ frame: next }, bridge)
    shown = next
  }

  /** Brings the frame to what the page needs now. */
  async function syncWindowFrame(): Promise<void> {
    if (!bridge.available || disposed) return
    if (running) {
      again = true
      return
    }
    running = true
    try {
      do {
        again = false
        await once().catch((error: unknown) => console.warn('[main-window-frame] sync failed', error))
      } while (again)
    } finally {
      running = false
    }
  }

  /** The page goes: the window shows all of its content again, for whatever is shown in it next. */
  function disposeWindowFrame(): void {
    disposed = true
    resync = null
    if (!bridge.available || shown === null) return
    shown = null
    mainWindowCommands.setMainWindowFrame({ frame: null }, bridge).catch((error: unknown) => console.warn('[main-window-frame] whole failed', error))
  }

  return { syncWindowFrame, disposeWindowFrame }
}
