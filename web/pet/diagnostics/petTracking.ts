// What the pet page reports to the collector: the start and its outcome, the
// heartbeat run, the exit, and the chest openings.

import {
  reportAppExit,
  reportAppOpen,
  reportAppOpenFail,
  reportAppOpenSucc,
  reportRewardClaim,
  reportRewardClaimFail,
  reportRewardClaimSucc,
  startHeartbeatRun,
  stopHeartbeatRun,
} from '../../analytics/tracking'

export type AppOpenFailure = 'window_layout_failed' | 'main_mount_failed' | 'boot_snapshot_failed'

export const petTracking = {
  trackAppOpen(): void {
    void reportAppOpen()
  },
  /** The start's outcome; only the first one is sent. */
  trackAppOpenOutcome(failure: AppOpenFailure | null): void {
    if (failure === null) reportAppOpenSucc()
    else reportAppOpenFail(failure)
  },
  startHeartbeatRun,
  stopHeartbeatRun,
  /** Resolves once app_exit left (bounded), for the quit path to wait on. */
  reportAppExit,
  reportRewardClaim,
  reportRewardClaimSucc,
  reportRewardClaimFail,
}
