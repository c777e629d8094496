// When the login window hides itself: at once after a login, and 120 ms
// after an overlay-closed signal that no open signal or new request follows.
// A signal from this window arrives twice (DOM and bus); the last one decides.
// A close of this page can cross a request, which comes after the native side
// showed the window: the close may be carried out after that show. So once
// every close sent before a request is done, a hidden window is shown again.

export const LOGIN_HIDE_DELAY_MS = 120

export interface LoginHideDeps {
  close(): Promise<void>
  isShown(): Promise<boolean>
  show(): Promise<void>
  setTimeout(task: () => void, ms: number): unknown
  clearTimeout(timer: unknown): void
}

export function createLoginWindowHide(deps: LoginHideDeps) {
  let pending: unknown = null
  let closing: Promise<void> | null = null
  // Counts closes and requests: a later one settles what an earlier request would show.
  let turns = 0

  function cancel(): void {
    if (pending === null) return
    deps.clearTimeout(pending)
    pending = null
  }

  function close(): void {
    turns += 1
    const sent = deps.close().catch(() => {})
    closing = sent
    void sent.then(() => {
      if (closing === sent) closing = null
    })
  }

  async function keepShown(turn: number): Promise<void> {
    if (closing) await closing
    if (turn !== turns || (await deps.isShown()) || turn !== turns) return
    await deps.show()
  }

  return {
    cancel,
    /** A login request: the window was shown for it, and stays so unless this page hides it again. */
    request(): void {
      cancel()
      turns += 1
      keepShown(turns).catch((error: unknown) => console.warn('[login] show window again failed', error))
    },
    overlay(open: boolean): void {
      cancel()
      if (open) return
      pending = deps.setTimeout(() => {
        pending = null
        close()
      }, LOGIN_HIDE_DELAY_MS)
    },
    loginSucceeded(): void {
      cancel()
      close()
    },
    get pending(): boolean {
      return pending !== null
    },
  }
}
