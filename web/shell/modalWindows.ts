// The commands that open and close the auxiliary windows, and dragging the
// frameless login window by its background.

import { getBridge, isNativeRuntime } from './bridge'

export type LoginIntent = 'login' | 'show' | (string & {})

/** Opens the login window; compact exactly for the "show" intent. Rejects while the force-update lock holds. */
export async function openLoginWindow(options: { intent?: LoginIntent } = {}): Promise<void> {
  const intent = options.intent ?? 'login'
  await getBridge().invoke('open_login_window', { intent, compact: intent === 'show' })
}

export async function closeLoginWindow(): Promise<void> {
  await getBridge().invoke('close_login_window')
}

export async function resizeLoginWindowToContent(width: number, height: number, options: { keepPosition?: boolean } = {}): Promise<void> {
  await getBridge().invoke('resize_login_window_to_content', { payload: { width, height, keepPosition: options.keepPosition } })
}

/** True when the update window was shown. */
export async function openUpdateWindow(detail: unknown): Promise<boolean> {
  return (await getBridge().invoke<unknown>('open_update_window', { detail })) === true
}

export async function closeUpdateWindow(): Promise<void> {
  await getBridge().invoke('close_update_window')
}

export async function openOssNoticeWindow(): Promise<void> {
  await getBridge().invoke('open_oss_notice_window')
}

export async function closeOssNoticeWindow(): Promise<void> {
  await getBridge().invoke('close_oss_notice_window')
}

export async function openAboutWindow(): Promise<void> {
  await getBridge().invoke('open_about_window')
}

export async function closeAboutWindow(): Promise<void> {
  await getBridge().invoke('close_about_window')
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
