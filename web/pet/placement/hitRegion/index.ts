// The pet window's hit regions as the page sees them: the sync that measures
// what the page draws and sends the visual and input regions, and the pet's
// drawn scale the other placement parts read.

export {
  CHEST_INPUT_WATCHDOG_MS,
  EMOTION_FAN_FOLLOW_UP_MS,
  FAILURE_LINE_INTERVAL_MS,
  useMainHitRegion,
  type MainHitRegion,
  type MainHitRegionOptions,
  type RegionSyncMetrics,
} from './useMainHitRegion'
export { currentPetScale } from './parts'
