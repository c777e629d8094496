// When the page asks for a sync: after the room members' pets are drawn,
// once per frame for a burst, after the next paint, and after the emote fan
// opened (again when its animation has settled).

import { nextTick } from 'vue'
import { stopChestWatchdog } from './chestWatchdog'
import { requestSync } from './queue'
import { nextFrame, type HitRegionSync } from './regionSync'

export const EMOTION_FAN_FOLLOW_UP_MS = 650

export function scheduleAfterRoomPlimsDomUpdate(sync: HitRegionSync): void {
  void nextTick(() => nextFrame(() => void requestSync(sync)))
}

export function scheduleCoalesced(sync: HitRegionSync): void {
  if (sync.coalescedFrame !== null) return
  sync.coalescedFrame = nextFrame(() => {
    sync.coalescedFrame = null
    void requestSync(sync)
  })
}

export function scheduleAfterPaint(sync: HitRegionSync, updateNativeInput = true): void {
  nextFrame(() => nextFrame(() => void requestSync(sync, { updateNativeInput })))
}

export function scheduleAfterEmotionFan(sync: HitRegionSync): void {
  scheduleAfterPaint(sync)
  if (sync.fanTimer !== null) clearTimeout(sync.fanTimer)
  sync.fanTimer = setTimeout(() => {
    sync.fanTimer = null
    void requestSync(sync)
  }, EMOTION_FAN_FOLLOW_UP_MS)
}

/** The emote fan's follow-up and the chest watchdog stop. */
export function stopTimers(sync: HitRegionSync): void {
  if (sync.fanTimer !== null) clearTimeout(sync.fanTimer)
  sync.fanTimer = null
  stopChestWatchdog(sync)
}
