// The tracking module of every page: the common properties, the report
// operations, the heartbeat and the inventory counts, bound to the page's
// analytics instance, bridge, locale and login store.

import { getBridge } from '../shell/bridge'
import { appCommands } from '../shell/commands/app'
import { i18n } from '../shell/i18n'
import { loginStore } from '../services/authSession'
import { loaderModule } from './fendraldata/loader'
import { createTrackCore, type TrackingDeps } from './trackCore'
import { createHeartbeatRunner, heartbeatExtras, type HeartbeatSnapshot, type HeartbeatValues } from './trackHeartbeat'
import type { InventoryCounts } from './trackInventory'
import { createTrackReports } from './trackReports'

export function pageTrackingDeps(): TrackingDeps {
  return {
    sdk: loaderModule,
    appVersion: () => getBridge().invoke('plugin:app|version'),
    osInfo: () => appCommands.getTrackOsInfo(),
    locale: () => String(i18n.global.locale.value),
    userInfo: () => loginStore().userInfo,
    storage: () => {
      try {
        return globalThis.localStorage ?? null
      } catch {
        return null
      }
    },
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  }
}

/** The tracking of one page: its common properties, once-flags and heartbeat run. */
export function createTracking(deps: TrackingDeps) {
  const core = createTrackCore(deps)
  const reports = createTrackReports(core)
  const reportHeartbeat = (values: HeartbeatValues) => core.track('heartbeat', heartbeatExtras(values))
  const heartbeat = createHeartbeatRunner(reportHeartbeat)
  return {
    ...reports,
    createTrackData: core.createTrackData,
    track: core.track,
    initTrackCommonProps: core.initTrackCommonProps,
    markTrackLoginMethod: core.markTrackLoginMethod,
    flushTrackBeforeCriticalExit: core.flushTrackBeforeCriticalExit,
    reportHeartbeat,
    /** Starts (or restarts) the pet page's heartbeat run; `read` gives the values of each beat. */
    startHeartbeatRun: (read: () => HeartbeatSnapshot) => heartbeat.start(read),
    stopHeartbeatRun: () => heartbeat.stop(),
    reportNewSkuInventory: (counts: InventoryCounts) => core.track('new_sku_inventory', counts),
  }
}

export type Tracking = ReturnType<typeof createTracking>

export const tracking: Tracking = createTracking(pageTrackingDeps())

export const {
  createTrackData,
  track,
  initTrackCommonProps,
  markTrackLoginMethod,
  flushTrackBeforeCriticalExit,
  reportHeartbeat,
  startHeartbeatRun,
  stopHeartbeatRun,
  reportNewSkuInventory,
  reportAppOpen,
  reportAppOpenSucc,
  reportAppOpenFail,
  reportAppExit,
  reportLogOut,
  reportInstallOpen,
  reportInstallClick,
  reportInstallBegin,
  reportInstallComplete,
  reportInstallFail,
  reportUninstallOpen,
  reportUninstallClick,
  reportUninstallBegin,
  reportUninstallComplete,
  reportUninstallFail,
  reportFendralLoginClick,
  reportUidLoginClick,
  reportUidLoginVerification,
  reportLoginSuccByMethod,
  reportNoCharacter,
  reportFendralServerSelect,
  reportRewardClaim,
  reportRewardClaimSucc,
  reportRewardClaimFail,
  reportSynthesisMergeClick,
  reportSynthesisMergeSucc,
  reportSynthesisMergeFail,
  reportRedeemCodeClick,
  reportRedeemCodeSucc,
  reportRedeemCodeFail,
  reportCreateRoomClick,
  reportJoinRoomClick,
  reportLeaveRoomClick,
  reportCreateRoomSucc,
  reportJoinRoomSucc,
  reportLeaveRoomSucc,
  reportCreateRoomFail,
  reportJoinRoomFail,
  reportLeaveRoomFail,
  reportBagAtlasMenuClick,
  reportAppUpdateCheck,
  reportAppUpdateCheckSucc,
  reportAppUpdateCheckFail,
  reportAppUpdate,
  reportAppUpdateBegin,
  reportAppUpdateComplete,
  reportAppUpdateFail,
  reportAppUpdateManualDownload,
  reportSettingToggle,
  reportChooseCharacter,
  reportChooseItem,
  reportChooseSticker,
  reportSendSticker,
} = tracking

export { buildNewSkuInventoryCounts, hasFirstOwnedBagSku } from './trackInventory'
export { resolveTrackItemRarity, resolveTrackItemType, resolveTrackSettingStatus } from './trackEncodings'
export { APP_EXIT_TRACK_WAIT_MS, TRACK_FLUSH_BEFORE_EXIT_WAIT_MS } from './trackCore'
export { HEARTBEAT_INTERVAL_MS } from './trackHeartbeat'
