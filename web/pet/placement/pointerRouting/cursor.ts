// The cursor over the page: the hand over what takes a click, the grab over
// the pet and the emote fan, the arrow elsewhere, asked of the native side
// only when it changes; and the hover class of the emote dot under it.

import { pointerCommands } from '../../../shell/commands/mainWindow'
import { readFlag } from '../flag'
import { overOwnPet } from './pageTargets'
import { petShown, type NativeCursorKind, type PagePoint, type PointerRouting } from './routing'
import { refreshWindowOrigin, screenToPage } from './windowOrigin'

export const POINTER_TARGETS = "button, .reward-btn, .reward-anchor, .settings-btn, .emotion-dot, a, [role='button']"

export function cursorKindAt(routing: PointerRouting, p: PagePoint): NativeCursorKind {
  const options = routing.options
  if (readFlag(options.windowPassthrough) || !petShown(routing)) return 'default'
  const element = document.elementFromPoint(p.x, p.y)
  if (readFlag(options.chestOnlyInput)) return element?.closest('.reward-btn') ? 'pointer' : 'default'
  if (!element) return 'default'
  if (element.closest(POINTER_TARGETS)) return 'pointer'
  if (overOwnPet(routing, p)) return (options.dragDisabled?.() ?? false) ? 'default' : 'grab'
  if (element.closest('.emotion-menu, .emotion-menu-host')) return 'grab'
  return 'default'
}

export function moveDotHover(routing: PointerRouting, p: PagePoint): void {
  const fanShown = routing.options.emotionFanVisible?.() ?? true
  const dot = fanShown ? (document.elementFromPoint(p.x, p.y)?.closest('.emotion-dot') ?? null) : null
  if (dot === routing.hoveredDot) return
  routing.hoveredDot?.classList.remove('is-hover')
  dot?.classList.add('is-hover')
  routing.hoveredDot = dot
}

export async function sendCursorKind(routing: PointerRouting, kind: NativeCursorKind): Promise<void> {
  if (kind === routing.cursorKind) return
  routing.cursorKind = kind
  try {
    await pointerCommands.setNativeInputCursor({ kind }, routing.bridge)
  } catch (error) {
    console.warn('[main] set_native_input_cursor failed', error)
  }
}

/** At a screen point: the dot hover and the cursor; the arrow while the origin is unknown. */
export async function updateNativeCursor(routing: PointerRouting, x: number, y: number): Promise<void> {
  if (!routing.origin) await refreshWindowOrigin(routing)
  const p = screenToPage(routing, x, y)
  if (p) moveDotHover(routing, p)
  await sendCursorKind(routing, p ? cursorKindAt(routing, p) : 'default')
}
