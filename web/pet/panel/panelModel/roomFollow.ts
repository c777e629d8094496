// The room as the panel follows it: any change is one patch per script turn,
// and a room that went back to idle (left, or gone) takes its pets away and
// raises the open panel again.

import { watch } from 'vue'
import { schedulePanelRoomPatch } from './streaming'
import { raiseAfterRoomLeft } from './window'
import type { PanelModelState } from './state'

/** Starts following the room; returns the function that stops it. */
export function followRoom(panel: PanelModelState): () => void {
  const deps = panel.deps
  const stopRoom = watch(deps.readRoom, () => schedulePanelRoomPatch(panel), { deep: true })
  const stopIdle = watch(
    () => deps.readRoom().roomMode,
    (mode, before) => {
      if (mode !== 'idle' || before === 'idle') return
      deps.room.clearRoomPets()
      void raiseAfterRoomLeft(panel)
    },
  )
  return () => {
    stopRoom()
    stopIdle()
  }
}
