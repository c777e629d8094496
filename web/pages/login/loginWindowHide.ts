// When the login window hides itself: at once after a login, and 120 ms
// after an overlay-closed signal that no open signal or new request follows.
// A signal from this window arrives twice (DOM and bus); the last one decides.

export const LOGIN_HIDE_DELAY_MS = 120

export interface LoginHideDeps {
  close(): void
  setTimeout(task: () => void, ms: number): unknown
  clearTimeout(timer: unknown): void
}

export function createLoginWindowHide(deps: LoginHideDeps) {
  let pending: unknown = null

  function cancel(): void {
    if (pending === null) return
    deps.clearTimeout(pending)
    pending = null
  }

  return {
    cancel,
    overlay(open: boolean): void {
      cancel()
      if (open) return
      pending = deps.setTimeout(() => {
        pending = null
        deps.close()
      }, LOGIN_HIDE_DELAY_MS)
    },
    loginSucceeded(): void {
      cancel()
      deps.close()
    },
    get pending(): boolean {
      return pending !== null
    },
  }
}
