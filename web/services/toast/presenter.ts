// Where the web services' toasts go. The services only hand over a text and
// a duration; the page's relay (shown in this window or relayed to one that
// can show it) installs itself with `setToastPresenter`. Until it has, texts
// go to the console so that no failure is lost silently.

/** How long a toast stays on screen; also the pause before a login restarts after an auth error. */
export const DEFAULT_TOAST_DURATION_MS = 2500

export type ToastPresenter = (message: string, duration: number) => void

let presenter: ToastPresenter | null = null

/** Installs the function that shows toasts; null goes back to the console. */
export function setToastPresenter(next: ToastPresenter | null): void {
  presenter = next
}

/** Shows a transient message; the caller relies on no result. */
export function showToast(message: string, duration: number = DEFAULT_TOAST_DURATION_MS): void {
  if (!presenter) {
    console.info('[toast]', message)
    return
  }
  try {
    presenter(message, duration)
  } catch (error) {
    console.warn('[toast] presenter failed', error)
  }
}
