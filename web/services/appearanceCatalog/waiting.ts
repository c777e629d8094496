// Callers that need a catalogue before they can draw wait here until an apply
// brings entries or their time runs out; an empty catalogue releases nobody.

import { catalog, type CatalogWaiter } from './state'

export const CATALOG_WAIT_DEFAULT_MS = 5000

export function notifyAppearanceCatalogReady(): void {
  if (catalog.assets.value.size === 0) return
  for (const waiter of [...catalog.waiters]) {
    catalog.waiters.delete(waiter)
    clearTimeout(waiter.timer)
    waiter.resolve(true)
  }
}

export function waitForAppearanceAssetCatalog(timeoutMs: number = CATALOG_WAIT_DEFAULT_MS): Promise<boolean> {
  if (catalog.assets.value.size > 0) return Promise.resolve(true)
  return new Promise((resolve) => {
    const waiter: CatalogWaiter = {
      resolve,
      timer: setTimeout(() => {
        catalog.waiters.delete(waiter)
        resolve(catalog.assets.value.size > 0)
      }, Math.max(0, timeoutMs)),
    }
    catalog.waiters.add(waiter)
    notifyAppearanceCatalogReady()
  })
}
