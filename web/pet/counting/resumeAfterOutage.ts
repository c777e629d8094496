// The session picks up again once the network is back. The monitor passes
// through "reconnecting" on its way back, so an outage is remembered until
// "online"; a watch made in a component stops with it.

import { watch, type WatchStopHandle } from 'vue'
import type { NetworkStatus } from '../../services/networkMonitor'

export function resumeAfterOutage(status: () => NetworkStatus, resume: () => void): WatchStopHandle {
  let wasDown = false
  return watch(status, (now) => {
    if (now === 'offline' || now === 'degraded') wasDown = true
    else if (now === 'online' && wasDown) {
      wasDown = false
      resume()
    }
  })
}
