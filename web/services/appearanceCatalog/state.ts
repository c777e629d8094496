// The page's one catalogue: the two maps, which host and timestamp they came
// from, the load in flight and the callers waiting for a first catalogue.
// The maps are replaced whole, so a watcher sees every apply.

import { shallowRef, type ShallowRef } from 'vue'
import type { AppearanceAssetMeta, AppearanceAtlasMeta } from './types'

export interface CatalogWaiter {
  resolve: (value: boolean) => void
  timer: ReturnType<typeof setTimeout>
}

export interface CatalogState {
  readonly assets: ShallowRef<ReadonlyMap<number, AppearanceAssetMeta>>
  readonly atlases: ShallowRef<ReadonlyMap<number, AppearanceAtlasMeta>>
  loadedHost: string
  loadedJsonTs: number
  /** Shared by every caller until it settles, whatever host they asked for. */
  inflight: Promise<boolean> | null
  readonly waiters: Set<CatalogWaiter>
}

export const catalog: CatalogState = {
  assets: shallowRef(new Map()),
  atlases: shallowRef(new Map()),
  loadedHost: '',
  loadedJsonTs: 0,
  inflight: null,
  waiters: new Set(),
}

/** The observable asset map (replaced whole by every apply). */
export const appearanceAssetCatalog: Readonly<ShallowRef<ReadonlyMap<number, AppearanceAssetMeta>>> = catalog.assets
export const appearanceAtlasCatalog: Readonly<ShallowRef<ReadonlyMap<number, AppearanceAtlasMeta>>> = catalog.atlases

export function getLoadedAppearanceAssetJsonTs(): number {
  return catalog.loadedJsonTs
}

export function getLoadedAppearanceAssetsHost(): string {
  return catalog.loadedHost
}

/** Back to an empty catalog (tests). */
export function resetAppearanceCatalogForTests(): void {
  catalog.assets.value = new Map()
  catalog.atlases.value = new Map()
  catalog.loadedHost = ''
  catalog.loadedJsonTs = 0
  catalog.inflight = null
  for (const waiter of catalog.waiters) clearTimeout(waiter.timer)
  catalog.waiters.clear()
}
