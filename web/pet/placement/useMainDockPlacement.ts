// The own pet's dock position inside the full-monitor pet window: kept inside
// the safe area, dragged by routed native pointer moves (a press that moves
// no more than 4 px is a click), and settled above the taskbar after a drag.

import { computed, ref, type Ref } from 'vue'
import {
  clampFullscreenDockPosition,
  DEFAULT_SCREEN_SAFE_INSETS,
  mainPetDockLayoutOrigin,
  snapFullscreenDockAboveTaskbar,
  type DockPosition,
  type ScreenSafeInsets,
} from '../../shell/dockGeometry'
import { loadDesktopPlimSettings } from '../../shell/desktopSettings'
import { currentPetScale } from './hitRegion'

export const DRAG_THRESHOLD_PX = 4
export const DOCK_SNAP_TRANSITION = 'top 0.34s cubic-bezier(0.22, 1.15, 0.36, 1)'
export const DOCK_SNAP_MS = 360

export interface MainDockPlacementOptions {
  petDockRef: Readonly<Ref<HTMLElement | null>>
  syncMainHitRegion: (request?: { updateNativeInput?: boolean }) => Promise<void>
  beginFullscreenDragHitFreeze: () => void
  followFullscreenDragHitByDelta: (dx: number, dy: number) => void
  endFullscreenDragHitFreeze: () => void
  beginFullscreenDockSnapHitFreeze: (dx: number, dy: number) => void
  /** Turns the pet web view back to ignoring the cursor (`set_main_force_cursor_ignore` {enabled: true}). */
  restoreFullscreenMainPassthrough: () => void | Promise<void>
  afterDockWindowResize?: () => void
  onDockDragEnd?: (moved: boolean) => void
  onDockClick?: () => void
  /** The forced update holds the pet. */
  isInteractionLocked?: () => boolean
  /** The windowPassthrough setting: the pet is not dragged. */
  isPetDragLocked?: () => boolean
  /** The latest safe-area insets (taskbars); the display code refreshes them. */
  safeInsets?: () => Partial<ScreenSafeInsets> | null
  refreshDesktopSafeArea?: () => Promise<Partial<ScreenSafeInsets> | null | undefined>
  /** The stored pet scale in percent. */
  storedPetScale?: () => number
}

const percentScale = () => Math.round(currentPetScale() * 100)

export function useMainDockPlacement(options: MainDockPlacementOptions) {
  const storedPetScale = options.storedPetScale ?? (() => loadDesktopPlimSettings().petScale)
  const origin = mainPetDockLayoutOrigin(storedPetScale())
  const dockLeft = ref(origin.left)
  const dockTop = ref(origin.top)
  const draggingDock = ref(false)
  const movedDuringDrag = ref(false)
  const dockTransition = ref<string | null>(null)
  let snapTimer: ReturnType<typeof setTimeout> | null = null
  let gesture = 0
  let pointerStart = { x: 0, y: 0 }
  let dockStart: DockPosition = { left: 0, top: 0 }
  let thresholdPassed = false
  let mouseUp: (() => void) | null = null

  const locked = () => options.isInteractionLocked?.() ?? false
  const insets = () => options.safeInsets?.() ?? DEFAULT_SCREEN_SAFE_INSETS

  const dockStyle = computed(() => ({
    left: `${dockLeft.value}px`,
    top: `${dockTop.value}px`,
    right: 'auto',
    bottom: 'auto',
    ...(dockTransition.value ? { transition: dockTransition.value } : {}),
  }))

  function place(p: DockPosition): void {
    dockLeft.value = p.left
    dockTop.value = p.top
  }

  function snapDockToContentOrigin(left: number, top: number, scale: number = percentScale()): void {
    const clamped = clampFullscreenDockPosition(left, top, scale, window.innerWidth, window.innerHeight, insets())
    place(snapFullscreenDockAboveTaskbar(clamped.left, clamped.top, scale, window.innerWidth, window.innerHeight, insets()))
  }

  function clampDockPositionIfNeeded(scale: number = percentScale()): void {
    place(clampFullscreenDockPosition(dockLeft.value, dockTop.value, scale, window.innerWidth, window.innerHeight, insets()))
  }

  function afterPetScaleApplied(scale: number): void {
    clampDockPositionIfNeeded(scale)
  }

  function removeMouseUp(): void {
    if (mouseUp) window.removeEventListener('mouseup', mouseUp)
    mouseUp = null
  }

  function stopSnap(): void {
    if (snapTimer !== null) clearTimeout(snapTimer)
    snapTimer = null
    if (dockTransition.value !== null) {
      // The dock stays where it is drawn now.
      const content = options.petDockRef.value
      if (content) {
        const drawnTop = Number.parseFloat(getComputedStyle(content).top)
        if (Number.isFinite(drawnTop)) dockTop.value = drawnTop
      }
      dockTransition.value = null
    }
  }

  function beginDockPointerAt(x: number, y: number): void {
    if (locked()) return
    stopSnap()
    gesture += 1
    draggingDock.value = true
    movedDuringDrag.value = false
    thresholdPassed = false
    pointerStart = { x, y }
    dockStart = { left: dockLeft.value, top: dockTop.value }
    options.beginFullscreenDragHitFreeze()
    void options.syncMainHitRegion()
  }

  function moveDockPointerAt(x: number, y: number): void {
    if (!draggingDock.value || (options.isPetDragLocked?.() ?? false)) return
    const dx = x - pointerStart.x
    const dy = y - pointerStart.y
    if (!thresholdPassed) {
      if (Math.abs(dx) > DRAG_THRESHOLD_PX || Math.abs(dy) > DRAG_THRESHOLD_PX) {
        movedDuringDrag.value = true
        thresholdPassed = true
      }
      return
    }
    // The taskbar area is allowed while dragging.
    const next = clampFullscreenDockPosition(dockStart.left + dx, dockStart.top + dy, percentScale(), window.innerWidth, window.innerHeight, null)
    place(next)
    options.followFullscreenDragHitByDelta(next.left - dockStart.left, next.top - dockStart.top)
  }

  // After a drag: the pet settles above the taskbar, animated; true when it moved.
  async function settle(current: number): Promise<boolean> {
    const refreshed = options.refreshDesktopSafeArea ? await options.refreshDesktopSafeArea().catch(() => null) : null
    const safe = refreshed ?? insets()
    if (current !== gesture || draggingDock.value) return false
    let top = dockTop.value
    const content = options.petDockRef.value?.querySelector('.pet-dock-content')
    const bottomLimit = window.innerHeight - (safe.bottom ?? 0)
    if (content) {
      const overshoot = content.getBoundingClientRect().bottom - bottomLimit
      if (overshoot > 0.5) top -= overshoot
    }
    const target = snapFullscreenDockAboveTaskbar(dockLeft.value, top, storedPetScale(), window.innerWidth, window.innerHeight, safe)
    if (Math.abs(target.left - dockLeft.value) <= 0.5 && Math.abs(target.top - dockTop.value) <= 0.5) return false
    stopSnap()
    options.beginFullscreenDockSnapHitFreeze(target.left - dockLeft.value, target.top - dockTop.value)
    dockTransition.value = DOCK_SNAP_TRANSITION
    place(target)
    snapTimer = setTimeout(() => {
      snapTimer = null
      dockTransition.value = null
      options.endFullscreenDragHitFreeze()
      void options.syncMainHitRegion()
      void options.restoreFullscreenMainPassthrough()
    }, DOCK_SNAP_MS)
    return true
  }

  async function finishDockPointerGesture(): Promise<void> {
    if (!draggingDock.value) {
      removeMouseUp()
      return
    }
    const moved = movedDuringDrag.value
    const current = gesture
    draggingDock.value = false
    removeMouseUp()
    options.endFullscreenDragHitFreeze()
    const settled = await settle(current)
    if (current !== gesture) return
    if (settled) void options.syncMainHitRegion()
    if (snapTimer === null) {
      void options.syncMainHitRegion()
      void options.restoreFullscreenMainPassthrough()
    }
    if (!moved) options.onDockClick?.()
    options.onDockDragEnd?.(moved)
  }

  function cancelDockPointerGesture(): void {
    draggingDock.value = false
    movedDuringDrag.value = false
    thresholdPassed = false
    removeMouseUp()
    options.endFullscreenDragHitFreeze()
    clampDockPositionIfNeeded()
    void options.syncMainHitRegion()
  }

  function onPetDockMouseDown(event: MouseEvent): void {
    if (locked() || event.button !== 0) return
    if (event.target instanceof Element && event.target.closest('button')) return
    event.preventDefault()
    beginDockPointerAt(event.clientX, event.clientY)
    removeMouseUp()
    mouseUp = () => void finishDockPointerGesture()
    window.addEventListener('mouseup', mouseUp, { once: true })
  }

  function onWindowResize(): void {
    options.afterDockWindowResize?.()
    clampDockPositionIfNeeded()
    void options.syncMainHitRegion()
  }

  return {
    dockLeft,
    dockTop,
    dockStyle,
    draggingDock,
    /** The dock glides to its settled place after a drag. */
    snapping: computed(() => dockTransition.value !== null),
    movedDuringDrag,
    snapDockToContentOrigin,
    clampDockPositionIfNeeded,
    afterPetScaleApplied,
    onPetDockMouseDown,
    beginDockPointerAt,
    moveDockPointerAt,
    finishDockPointerGesture,
    cancelDockPointerGesture,
    onWindowResize,
  }
}

export type MainDockPlacement = ReturnType<typeof useMainDockPlacement>
