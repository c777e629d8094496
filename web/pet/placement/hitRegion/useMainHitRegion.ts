// The page side of the pet window's hit regions: measures what the page draws,
// sends the visual and input regions with `set_main_hit_region` whenever they
// may have changed (one call in flight, bursts coalesced, nothing sent when
// they are what was sent last), keeps them still during drags, and watches
// for chest buttons that take no input. The steps beside this file are plain
// functions over one state record; this puts them together for the page. Inside a component, its timers and a member's freeze end with it.

import { getCurrentScope, onScopeDispose } from 'vue'
import { createHitRegionSync, type MainHitRegionOptions } from './regionSync'
import {
  beginMemberDragFreeze,
  beginMemberSnapFreeze,
  beginOwnDragFreeze,
  beginOwnSnapFreeze,
  endMemberDragFreeze,
  endOwnDragFreeze,
  followMemberDrag,
  followOwnDrag,
} from './freezes'
import { requestSync } from './queue'
import {
  scheduleAfterEmotionFan,
  scheduleAfterPaint,
  scheduleAfterRoomPlimsDomUpdate,
  scheduleCoalesced,
  stopTimers,
} from './schedules'

export { CHEST_INPUT_WATCHDOG_MS } from './chestWatchdog'
export { EMOTION_FAN_FOLLOW_UP_MS } from './schedules'
export { FAILURE_LINE_INTERVAL_MS } from './send'
export type { MainHitRegionOptions, RegionSyncMetrics } from './regionSync'

export function useMainHitRegion(options: MainHitRegionOptions) {
  const sync = createHitRegionSync(options)
  if (getCurrentScope()) {
    onScopeDispose(() => {
      endMemberDragFreeze(sync)
      stopTimers(sync)
    })
  }

  return {
    syncMainHitRegion: (request?: { updateNativeInput?: boolean }) => requestSync(sync, request),
    scheduleHitRegionAfterRoomPlimsDomUpdate: () => scheduleAfterRoomPlimsDomUpdate(sync),
    scheduleRoomPlimHitRegionSyncCoalesced: () => scheduleCoalesced(sync),
    scheduleSyncHitRegionAfterPaint: (updateNativeInput?: boolean) => scheduleAfterPaint(sync, updateNativeInput),
    scheduleSyncHitRegionAfterEmotionFan: () => scheduleAfterEmotionFan(sync),
    beginFullscreenDragHitFreeze: () => beginOwnDragFreeze(sync),
    followFullscreenDragHitByDelta: (dx: number, dy: number) => followOwnDrag(sync, dx, dy),
    endFullscreenDragHitFreeze: () => endOwnDragFreeze(sync),
    beginFullscreenDockSnapHitFreeze: (dx: number, dy: number) => beginOwnSnapFreeze(sync, dx, dy),
    beginRoomPlimDragHitFreeze: (element: Element) => beginMemberDragFreeze(sync, element),
    followRoomPlimDragHitByDelta: (dx: number, dy: number) => followMemberDrag(sync, dx, dy),
    endRoomPlimDragHitFreeze: () => endMemberDragFreeze(sync),
    beginRoomPlimDockSnapHitFreeze: (dx: number, dy: number) => beginMemberSnapFreeze(sync, dx, dy),
    disposeEmotionFanSyncTimer: () => stopTimers(sync),
  }
}

export type MainHitRegion = ReturnType<typeof useMainHitRegion>
