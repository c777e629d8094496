// Dragging the update window by its dialog panel: a primary-button press on
// the panel moves the window, unless it lands on something the user works
// with (a button, a link, a field, the scrolling text block).

import { getCurrentWindow, isNativeRuntime } from '../../shell/bridge'

/** Marks the scrolling text block, which keeps its presses for scrolling and selecting. */
export const NO_WINDOW_DRAG_ATTRIBUTE = 'data-no-window-drag'

const INTERACTIVE = [
  `[${NO_WINDOW_DRAG_ATTRIBUTE}]`,
  'button',
  'a',
  'input',
  'textarea',
  'select',
  'label',
  '[role="button"]',
  '[contenteditable=""]',
  '[contenteditable="true"]',
].join(',')

export interface WindowDragDeps {
  isNativeRuntime(): boolean
  startDragging(): Promise<void>
}

const pageDeps: WindowDragDeps = {
  isNativeRuntime,
  startDragging: () => getCurrentWindow().startDragging(),
}

/** Whether a press at this target may start a window drag. */
export function pressStartsWindowDrag(event: Pick<MouseEvent, 'button' | 'target'>): boolean {
  if (event.button !== 0) return false
  const target = event.target
  if (!(target instanceof Element)) return false
  if (target.closest(INTERACTIVE)) return false
  return !(target instanceof HTMLElement && target.isContentEditable)
}

export function startUpdateWindowDrag(event: MouseEvent, deps: WindowDragDeps = pageDeps): void {
  if (!deps.isNativeRuntime() || !pressStartsWindowDrag(event)) return
  event.preventDefault()
  deps.startDragging().catch((error: unknown) => console.warn('[notice] drag window failed', error))
}
