// What the panel hears: the whole state after any change of what it shows
// (one push per render while it is open, one with a new epoch when it
// closes), one room patch per script turn, the counts as a small update at
// most once a frame; all held back during a room-pet drag.

import { toRaw, watch } from 'vue'
import type { PanelCounts } from '../../../models/panel/panelCounts'
import { assemblePanelState, type PanelState } from '../../../models/panel/panelState'
import type { PanelModelState } from './state'

/**
 * The watcher batches a burst of changes in one script turn into one push.
 * The content is read and walked only while the panel is open.
 */
export function followContent(panel: PanelModelState, open: boolean): void {
  panel.counts.follow(open)
  if (open) panel.stopContent ??= watch(panel.deps.readContent, () => pushPanelState(panel), { deep: true })
  else {
    panel.stopContent?.()
    panel.stopContent = null
  }
}

// The bridge serialises the state: plain values serialise many times faster than reactive proxies.
const plain = <T extends object>(record: T): T =>
  Object.fromEntries(Object.entries(toRaw(record)).map(([key, value]) => [key, toRaw(value)])) as T

export function buildPanelState(panel: PanelModelState): PanelState {
  const deps = panel.deps
  panel.revision += 1
  const clicks = deps.readCounts()
  panel.counts.carried(clicks)
  const { streamId, revision, activeTab, collapsed, panelUiEpoch } = panel
  return assemblePanelState({ streamId, revision, activeTab, collapsed, panelUiEpoch }, plain(deps.readContent()), plain(deps.readRoom()), clicks)
}

/** True (and noted) when a drag holds this push back: the drop pushes the whole state instead. */
function heldByDrag(panel: PanelModelState): boolean {
  if (panel.dragging) panel.heldBack = true
  return panel.dragging
}

export function pushCounts(panel: PanelModelState, clicks: PanelCounts): void {
  if (!panel.panelOpen || heldByDrag(panel)) return
  panel.revision += 1
  panel.counts.carried(clicks)
  panel.deps.emitCounts({ streamId: panel.streamId, revision: panel.revision, ...clicks })
}

export function pushPanelState(panel: PanelModelState): void {
  if (!panel.panelOpen || heldByDrag(panel)) return
  panel.deps.emitState(buildPanelState(panel))
}

export function pushPanelStateWithEpoch(panel: PanelModelState): void {
  panel.panelUiEpoch += 1
  panel.deps.emitState(buildPanelState(panel))
}

export function schedulePanelRoomPatch(panel: PanelModelState): void {
  if (panel.patchQueued) return
  panel.patchQueued = true
  queueMicrotask(() => {
    panel.patchQueued = false
    if (!panel.panelOpen || heldByDrag(panel)) return
    panel.deps.emitPatch(panel.deps.readRoom())
  })
}

/** Begins or ends a room-pet drag; the drop sends one push, with whatever the drag held back. */
export function setRoomPetDragging(panel: PanelModelState, active: boolean): void {
  const dropped = panel.dragging && !active
  panel.dragging = active
  if (!dropped) return
  panel.heldBack = false
  pushPanelState(panel)
}
