// One toast shown in this window, in a container of its own at the top of
// the page; a new one replaces it.

import { createApp, h, type App as VueApp } from 'vue'
import { i18n } from '../../shell/i18n'
import ToastView from './ToastView.vue'
import { TOAST_FALLBACK_DURATION_MS } from './relay'

const TOAST_CONTAINER_ID = 'my-toast'

let mounted: { container: HTMLElement; app: VueApp } | null = null

function removeMounted(target: { container: HTMLElement; app: VueApp }): void {
  // Out of the document first, so that listeners of the removal see it gone.
  target.container.remove()
  target.app.unmount()
  if (mounted === target) mounted = null
}

/** Whether a toast this window put up is shown now. */
export function hasLocalToast(): boolean {
  return mounted !== null
}

/** Shows one toast in this window, replacing the one shown; it goes after `durationMs`. */
export function presentLocal(message: string, durationMs: number = TOAST_FALLBACK_DURATION_MS, anchor?: Element | null): void {
  if (typeof document === 'undefined') return
  if (mounted) removeMounted(mounted)
  for (const stale of document.querySelectorAll(`#${TOAST_CONTAINER_ID}`)) stale.remove()
  const container = document.createElement('div')
  container.id = TOAST_CONTAINER_ID
  container.className = `locale-${i18n.global.locale.value}`
  document.body.insertBefore(container, document.body.firstChild)
  const app = createApp({ render: () => h(ToastView, { message, anchor: anchor ?? null }) })
  app.mount(container)
  const current = { container, app }
  mounted = current
  setTimeout(() => {
    if (mounted === current) removeMounted(current)
  }, durationMs)
}
