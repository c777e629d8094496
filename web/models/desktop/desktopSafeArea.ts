// The latest desktop safe area of this window: taskbar insets, the auto-hide
// edge and whether a full-screen application is in front. A failing refresh
// falls back to a 48 px bottom inset without edges and never throws.

import { DEFAULT_SCREEN_SAFE_INSETS, type ScreenSafeInsets } from '../../shell/dockGeometry'
import { getBridge, type Bridge } from '../../shell/bridge'
import { mainWindowCommands } from '../../shell/commands/mainWindow'

export type TaskbarEdge = 'left' | 'top' | 'right' | 'bottom'
const EDGES: ReadonlySet<string> = new Set(['left', 'top', 'right', 'bottom'])

const state = {
  safe: { ...DEFAULT_SCREEN_SAFE_INSETS } as ScreenSafeInsets,
  raw: { ...DEFAULT_SCREEN_SAFE_INSETS } as ScreenSafeInsets,
  autoHideEdge: null as TaskbarEdge | null,
  foregroundFullscreen: false,
  foregroundApplicationFullscreen: false,
  answered: false,
}

/** Four finite numbers ≥ 0, or null. */
function readInsets(value: unknown): ScreenSafeInsets | null {
  if (typeof value !== 'object' || value === null) return null
  const v = value as Record<string, unknown>
  const sides = ['left', 'top', 'right', 'bottom'] as const
  if (!sides.every((side) => typeof v[side] === 'number' && Number.isFinite(v[side]) && (v[side] as number) >= 0)) return null
  return { left: v.left as number, top: v.top as number, right: v.right as number, bottom: v.bottom as number }
}

/**
 * Asks both questions of the safe area at once (one message to the native
 * side); the answers become the latest state only when the returned function
 * is called, so a caller can ask early and apply where a refresh applies them.
 */
export function askDesktopSafeArea(bridge: Bridge = getBridge()): Promise<() => ScreenSafeInsets> {
  const area = mainWindowCommands.getMainDesktopSafeArea(bridge).then(
    (answer) => (typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : null),
    (error: unknown) => {
      console.warn('[taskbar-insets] refresh failed', error)
      return null
    },
  )
  const raw = mainWindowCommands.getMainTaskbarInsets(bridge).then(readInsets, (error: unknown) => {
    console.warn('[taskbar-insets] raw refresh failed', error)
    return null
  })
  return Promise.all([area, raw]).then(([answer, rawInsets]) => () => applySafeArea(answer, rawInsets))
}

function applySafeArea(area: Record<string, unknown> | null, raw: ScreenSafeInsets | null): ScreenSafeInsets {
  if (raw) state.raw = raw
  const insets = area ? readInsets(area.insets) : null
  state.answered = raw !== null && insets !== null
  if (area && insets) {
    state.safe = insets
    state.autoHideEdge = typeof area.autoHideEdge === 'string' && EDGES.has(area.autoHideEdge) ? (area.autoHideEdge as TaskbarEdge) : null
    state.foregroundFullscreen = area.foregroundFullscreen === true
    if (typeof area.foregroundApplicationFullscreen === 'boolean') state.foregroundApplicationFullscreen = area.foregroundApplicationFullscreen
  } else {
    state.safe = { ...DEFAULT_SCREEN_SAFE_INSETS }
    state.autoHideEdge = null
    state.foregroundFullscreen = false
  }
  return { ...state.safe }
}

export async function refreshDesktopSafeArea(bridge: Bridge = getBridge()): Promise<ScreenSafeInsets> {
  return (await askDesktopSafeArea(bridge))()
}

export const getDesktopSafeInsets = (): ScreenSafeInsets => ({ ...state.safe })
export const getRawTaskbarInsets = (): ScreenSafeInsets => ({ ...state.raw })
/** The auto-hide edge, unless a full-screen window hides the taskbar anyway. */
export const getTaskbarRevealEdge = (): TaskbarEdge | null => (state.foregroundFullscreen ? null : state.autoHideEdge)
export const isForegroundFullscreen = (): boolean => state.foregroundFullscreen
export const isForegroundApplicationFullscreen = (): boolean => state.foregroundApplicationFullscreen
/** Whether both answers of the last safe area applied were read (a failed one falls back). */
export const wasDesktopSafeAreaAnswered = (): boolean => state.answered
