// Placements and region syncs folded per frame: placements run at most once
// an animation frame, after the render; region syncs at most once a short
// window, in the frame after it (each one reshapes the window natively).

import { nextTick } from 'vue'
import { placeNow } from './slots'
import type { RoomPetsState } from './roomPets'

/** Region syncs asked for by the room wait this long: each one reshapes the window natively. */
export const REGION_SYNC_WINDOW_MS = 100

async function runFrame(state: RoomPetsState): Promise<void> {
  state.frame = null
  await nextTick()
  if (state.placeQueued) {
    state.placeQueued = false
    placeNow(state)
    await nextTick()
  }
  if (state.syncQueued) {
    state.syncQueued = false
    requestRegionSync(state)
  }
}

function requestRegionSync(state: RoomPetsState): void {
  if (state.syncWindow !== null) return
  state.syncWindow = setTimeout(() => {
    requestAnimationFrame(() => {
      state.syncWindow = null
      state.options.syncHitRegions()
    })
  }, REGION_SYNC_WINDOW_MS)
}

function requestFrame(state: RoomPetsState): void {
  if (state.frame === null) state.frame = requestAnimationFrame(() => void runFrame(state))
}

/** One hit-region sync soon, however often it is asked for meanwhile. */
export function syncHitRegions(state: RoomPetsState): void {
  state.syncQueued = true
  requestFrame(state)
}

/** Places the members in the next frame, after the render; asks beforehand fold into one pass. */
export function placeRoomPets(state: RoomPetsState): void {
  state.placeQueued = true
  requestFrame(state)
}
