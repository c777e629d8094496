// Where the page starts on the screen: read from the window (scale factor
// and inner position), kept for half a second, one read at a time. The
// native reports come in screen pixels; the page works in page pixels.

import type { PagePoint, PointerRouting, WindowOrigin } from './routing'

export const WINDOW_ORIGIN_MAX_AGE_MS = 500

export function refreshWindowOrigin(routing: PointerRouting, force = false): Promise<WindowOrigin | null> {
  const origin = routing.origin
  if (!force && origin && routing.now() - origin.at < WINDOW_ORIGIN_MAX_AGE_MS) return Promise.resolve(origin)
  if (routing.refreshing) return routing.refreshing
  routing.refreshing = (async () => {
    try {
      const win = routing.bridge.getCurrentWindow()
      const [scale, inner] = await Promise.all([win.scaleFactor(), win.innerPosition()])
      routing.origin = { scale, innerX: inner.x, innerY: inner.y, at: routing.now() }
    } catch {
      // The previous origin stays.
    } finally {
      routing.refreshing = null
    }
    return routing.origin
  })()
  return routing.refreshing
}

/** Forgets the origin and reads it again (the window moved or changed monitor). */
export function invalidateWindowOrigin(routing: PointerRouting): Promise<WindowOrigin | null> {
  routing.origin = null
  return refreshWindowOrigin(routing, true)
}

/** With the origin known so far; null before it was ever read. */
export function screenToPage(routing: PointerRouting, x: number, y: number): PagePoint | null {
  const origin = routing.origin
  if (!origin) return null
  return { x: (x - origin.innerX) / origin.scale, y: (y - origin.innerY) / origin.scale }
}

/** With an origin read anew when it is old. */
export async function pagePoint(routing: PointerRouting, x: number, y: number): Promise<PagePoint | null> {
  if (!routing.origin || routing.now() - routing.origin.at >= WINDOW_ORIGIN_MAX_AGE_MS) await refreshWindowOrigin(routing)
  return screenToPage(routing, x, y)
}
