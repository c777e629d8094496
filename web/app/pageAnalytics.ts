// Analytics start-up of every window, while the entry script runs: the master
// instance is initialised with the application's configuration and published
// as `window.fendraldata`, then the tracking common properties start. The
// failure counters follow in the entry script; nothing here is awaited.

import type { FDAnalytics } from '../analytics/fendraldata/FDAnalytics'
import { loaderModule } from '../analytics/fendraldata/loader'
import { initTrackCommonProps } from '../analytics/tracking'
import { fendraldataConfig } from '../shell/buildConstants'

declare global {
  interface Window {
    fendraldata?: FDAnalytics
  }
}

export function initPageAnalytics(): void {
  loaderModule.init(fendraldataConfig)
  window.fendraldata = loaderModule
  void initTrackCommonProps()
}
