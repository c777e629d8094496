// The passport button of the login method choice: open the domestic login
// script's view once the network is online (at most 5 s of waiting), giving
// up after 20 s; and fit the window to the view the script draws.

import { resizeLoginWindowToContent } from '../../shell/modalWindows'

export const NETWORK_WAIT_MS = 5000
export const NETWORK_POLL_MS = 100
export const PASSPORT_OPEN_LIMIT_MS = 20_000
export const FIT_DELAYS_MS = [0, 80, 240, 600]

export interface PassportOpenDeps {
  networkStatus(): string
  open(): Promise<boolean>
  cancel(): void
  sleep(ms: number): Promise<void>
  setTimeout(task: () => void, ms: number): unknown
  clearTimeout(timer: unknown): void
}

/** True when the view opened in time; false when the network or the script did not make it. */
export async function openPassportView(deps: PassportOpenDeps): Promise<boolean> {
  let timedOut = false
  let timer: unknown = null
  const openTask = async () => {
    for (let waited = 0; deps.networkStatus() !== 'online' && waited < NETWORK_WAIT_MS; waited += NETWORK_POLL_MS) await deps.sleep(NETWORK_POLL_MS)
    return deps.networkStatus() === 'online' ? deps.open() : false
  }
  const limit = new Promise<boolean>((resolve) => {
    timer = deps.setTimeout(() => {
      timedOut = true
      deps.cancel()
      resolve(false)
    }, PASSPORT_OPEN_LIMIT_MS)
  })
  try {
    const opened = await Promise.race([openTask(), limit])
    return opened && !timedOut
  } finally {
    deps.clearTimeout(timer)
  }
}

/** The window size that shows the script's view, or null when none is to be had or it already fits. */
export function sdkViewSize(doc: Document, inner: { width: number; height: number }): { width: number; height: number } | null {
  const host = doc.getElementById('FzSDK')
  if (!host) return null
  let best: Element | null = null
  let bestArea = -1
  for (const element of host.querySelectorAll('[class*="_container_"]')) {
    const box = element.getBoundingClientRect()
    const area = box.width * box.height
    if (area > bestArea) {
      best = element
      bestArea = area
    }
  }
  if (!best) return null
  const box = best.getBoundingClientRect()
  if (box.width <= 0 || box.height <= 0) return null
  ;(best as HTMLElement).style.overflow = 'visible'
  doc.documentElement.style.overflow = 'hidden'
  doc.body.style.overflow = 'hidden'
  const width = Math.ceil(box.width) + 2
  const height = Math.ceil(box.height) + 2
  if (Math.abs(width - inner.width) <= 1 && Math.abs(height - inner.height) <= 1) return null
  return { width, height }
}

/** Fits the window to the script's view at 0, 80, 240 and 600 ms; returns the cancel of what is pending. */
export function fitWindowToSdkView(timers: Set<ReturnType<typeof setTimeout>>): void {
  for (const delay of FIT_DELAYS_MS) {
    const timer = setTimeout(() => {
      timers.delete(timer)
      const size = sdkViewSize(document, { width: window.innerWidth, height: window.innerHeight })
      if (size) resizeLoginWindowToContent(size.width, size.height).catch((error: unknown) => console.warn('[login] fit FzSDK host window failed', error))
    }, delay)
    timers.add(timer)
  }
}
