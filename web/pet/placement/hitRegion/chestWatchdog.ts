// Chest-only input with no input region at all: the chests may be drawn but
// take no click. If it still holds a moment later, one line says so, until
// the state clears again.

import { buildInputRegions, type RegionInputs } from './parts'
import type { HitRegion } from './geometry'
import { cutReveal, regionInputs, type HitRegionSync } from './regionSync'

export const CHEST_INPUT_WATCHDOG_MS = 750

const chestOnlyShown = (state: RegionInputs) => state.chestOnlyInput && state.petDockVisible && !state.windowPassthrough && state.dock !== null

/** Called with each sync's input regions. */
export function watchChestInput(sync: HitRegionSync, state: RegionInputs, regions: readonly HitRegion[]): void {
  if (!(chestOnlyShown(state) && regions.length === 0)) {
    stopChestWatchdog(sync)
    sync.chestMissingLogged = false
    return
  }
  if (sync.watchdog !== null || sync.chestMissingLogged) return
  sync.watchdog = setTimeout(() => {
    sync.watchdog = null
    const later = regionInputs(sync)
    if (!chestOnlyShown(later) || !later.dock) return
    const buttons = later.dock.querySelectorAll('.reward-btn').length
    const chestRegions = cutReveal(sync, buildInputRegions(later)).length
    if (chestRegions > 0) return
    sync.chestMissingLogged = true
    void sync.logDiagnostic('DESKTOP', 'chest_input_missing', { button_count: buttons, input_region_count: chestRegions }, 'warn')
  }, CHEST_INPUT_WATCHDOG_MS)
}

export function stopChestWatchdog(sync: HitRegionSync): void {
  if (sync.watchdog !== null) clearTimeout(sync.watchdog)
  sync.watchdog = null
}
