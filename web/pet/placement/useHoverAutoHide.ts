// Fades the own pet while the pointer rests on it (the hoverAutoHide setting):
// after 300 ms on the pet the flag is set, leaving it clears the flag at once.

import { watch, type Ref } from 'vue'
import { getBridge, type Bridge } from '../../shell/bridge'

export const HOVER_DWELL_MS = 300
export const SCREEN_RECT_MAX_AGE_MS = 320
export const HOVER_MARGIN_PX = 2

export interface HoverAutoHideOptions {
  enabled: Readonly<Ref<boolean>>
  petAutoHidden: Ref<boolean>
  petDockRef: Readonly<Ref<HTMLElement | null>>
  petDockVisible: Readonly<Ref<boolean>>
  draggingDock: Readonly<Ref<boolean>>
  isInteractionLocked?: () => boolean
  onAutoHiddenChange?: (hidden: boolean) => void
  bridge?: Bridge
  now?: () => number
}

interface ScreenRect {
  left: number
  top: number
  right: number
  bottom: number
}

export function useHoverAutoHide(options: HoverAutoHideOptions) {
  const bridge = options.bridge ?? getBridge()
  const now = options.now ?? (() => performance.now())
  let rect: ScreenRect | null = null
  let measuredAt = -Infinity
  let dwell: ReturnType<typeof setTimeout> | null = null
  let lastPoint: { x: number; y: number } | null = null
  let measuring: Promise<ScreenRect | null> | null = null

  const active = () => options.enabled.value && options.petDockVisible.value && !(options.isInteractionLocked?.() ?? false)

  function setHidden(hidden: boolean): void {
    if (options.petAutoHidden.value === hidden) return
    options.petAutoHidden.value = hidden
    options.onAutoHiddenChange?.(hidden)
  }

  function cancelDwell(): void {
    if (dwell !== null) clearTimeout(dwell)
    dwell = null
  }

  // The pet's rendered rectangle in physical screen pixels; concurrent requests share one measurement.
  function measure(force = false): Promise<ScreenRect | null> {
    if (!force && rect && now() - measuredAt < SCREEN_RECT_MAX_AGE_MS) return Promise.resolve(rect)
    if (measuring) return measuring
    measuring = (async () => {
      try {
        const content = options.petDockRef.value?.querySelector('.pet-dock-content')
        if (!content) return rect
        const box = content.getBoundingClientRect()
        const win = bridge.getCurrentWindow()
        const [scale, inner] = await Promise.all([win.scaleFactor(), win.innerPosition()])
        rect = {
          left: inner.x + box.left * scale,
          top: inner.y + box.top * scale,
          right: inner.x + box.right * scale,
          bottom: inner.y + box.bottom * scale,
        }
        measuredAt = now()
      } catch {
        // The last rectangle stays.
      } finally {
        measuring = null
      }
      return rect
    })()
    return measuring
  }

  const inside = (r: ScreenRect | null, p: { x: number; y: number } | null) =>
    r !== null &&
    p !== null &&
    p.x >= r.left - HOVER_MARGIN_PX &&
    p.x <= r.right + HOVER_MARGIN_PX &&
    p.y >= r.top - HOVER_MARGIN_PX &&
    p.y <= r.bottom + HOVER_MARGIN_PX

  function startDwell(): void {
    dwell = setTimeout(() => {
      dwell = null
      if (!active() || options.petAutoHidden.value) return
      void measure(true).then((r) => {
        if (active() && !options.petAutoHidden.value && inside(r, lastPoint)) setHidden(true)
      })
    }, HOVER_DWELL_MS)
  }

  function onGlobalMouseMove(x: number, y: number): void {
    lastPoint = { x, y }
    if (!active()) {
      cancelDwell()
      setHidden(false)
      return
    }
    if (options.draggingDock.value) {
      cancelDwell()
      setHidden(true)
      return
    }
    if (options.petAutoHidden.value) {
      // Measured again only when forgotten (after a drag): the pointer may still rest on the pet.
      if (rect === null) void measure().then((r) => options.petAutoHidden.value && !inside(r, lastPoint) && setHidden(false))
      else if (!inside(rect, lastPoint)) setHidden(false)
      return
    }
    void measure().then((r) => {
      if (!active() || options.petAutoHidden.value) return
      if (inside(r, lastPoint)) {
        if (dwell === null) startDwell()
      } else {
        cancelDwell()
      }
    })
  }

  function invalidateScreenRectCache(): void {
    rect = null
    measuredAt = -Infinity
    if (!options.draggingDock.value) void measure(true)
  }

  watch([options.enabled, options.petDockVisible], ([enabled, visible]) => {
    if (!enabled || !visible) {
      cancelDwell()
      setHidden(false)
    }
  })
  watch(options.draggingDock, (dragging) => {
    if (dragging) {
      cancelDwell()
      if (active()) setHidden(true)
    } else {
      rect = null
      measuredAt = -Infinity
      if (active()) setHidden(true)
    }
  })

  return { onGlobalMouseMove, invalidateScreenRectCache }
}
