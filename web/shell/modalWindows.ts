// The commands that open and close the auxiliary windows, and dragging the
// frameless login window by its background.

import { getBridge, isNativeRuntime } from './bridge'
import { updateCommands, type AppUpdateAvailableDetail } from './commands/update'
import { windowCommands } from './commands/windows'

export type LoginIntent = 'login' | 'show' | (string & {})

/** Opens the login window; compact exactly for the "show" intent. Rejects while the force-update lock holds. */
export async function openLoginWindow(options: { intent?: LoginIntent } = {}): Promise<void> {
  const intent = options.intent ?? 'login'
  await windowCommands.openLoginWindow({ intent, compact: intent === 'show' })
}

export async function closeLoginWindow(): Promise<void> {
  await windowCommands.closeLoginWindow()
}

export async function resizeLoginWindowToContent(width: number, height: number, options: { keepPosition?: boolean } = {}): Promise<void> {
  await windowCommands.resizeLoginWindowToContent({ payload: { width, height, keepPosition: options.keepPosition } })
}

/** True when the update window was shown. */
export async function openUpdateWindow(detail: unknown): Promise<boolean> {
  // The page hands the detail on as it received it.
  return (await updateCommands.openUpdateWindow({ detail: detail as AppUpdateAvailableDetail })) === true
}

export async function closeUpdateWindow(): Promise<void> {
  await updateCommands.closeUpdateWindow()
}

export async function openOssNoticeWindow(): Promise<void> {
  await windowCommands.openOssNoticeWindow()
}

export async function closeOssNoticeWindow(): Promise<void> {
  await windowCommands.closeOssNoticeWindow()
}

export async function openAboutWindow(): Promise<void> {
  await windowCommands.openAboutWindow()
}

export async function closeAboutWindow(): Promise<void> {
  await windowCommands.closeAboutWindow()
}

const NOT_A_DRAG_HANDLE =
  'button, a, input, textarea, select, label, [role="button"], [role="checkbox"], [role="listbox"], [role="option"], [contenteditable=""], [contenteditable="true"]'

/** Whether a press on `target` may drag the window (not on a control or editable element). */
export function isWindowDragTarget(target: EventTarget | null): target is Element {
  if (typeof Element === 'undefined' || !(target instanceof Element)) return false
  if (target.closest(NOT_A_DRAG_HANDLE)) return false
  return !(target instanceof HTMLElement && target.isContentEditable)
}

/** Drags the login window from a primary-button press on its background. */
export function startLoginWindowDrag(event: Pick<PointerEvent, 'button' | 'target' | 'preventDefault'>): void {
  if (event.button !== 0 || !isWindowDragTarget(event.target) || !isNativeRuntime()) return
  event.preventDefault()
  getBridge()
    .getCurrentWindow()
    .startDragging()
    .catch((error: unknown) => console.warn('[login] drag login window failed', error))
}
