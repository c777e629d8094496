// The panel's model on the pet page: builds and streams `PanelState` while
// the panel is open (plus one push with a new epoch when it closes), sends
// one room patch per script turn, holds pushes back during a room-pet drag,
// opens, closes and toggles the panel window, and carries out the panel's
// actions (appearance work through the appearance seams). The steps beside
// this file are plain functions over one state record; this puts them
// together for the page.

import { getCurrentScope, onScopeDispose } from 'vue'
import { handlePanelAction, runAction } from './actions'
import { followRoom } from './roomFollow'
import { createPanelModelState, type PanelModelDeps } from './state'
import { buildPanelState, followContent, pushCounts, pushPanelState, pushPanelStateWithEpoch, schedulePanelRoomPatch, setRoomPetDragging } from './streaming'
import { loadPanelTabData } from './tabData'
import { closePanel, onPanelRequestLogin, onPanelWindowClosed, openPanel, togglePanelFromToolbar } from './window'

export type { PanelAppearanceOps, PanelModelDeps, PanelRoomOps } from './state'
export { PANEL_REOPEN_GUARD_MS } from './window'

export function usePanelModel(deps: PanelModelDeps) {
  const panel = createPanelModelState(deps, pushCounts)
  const stopRoom = followRoom(panel)

  /** Stops following the content and the room; harmless when repeated. Made in a scope, the scope's end calls it. */
  function dispose(): void {
    followContent(panel, false)
    stopRoom()
  }
  if (getCurrentScope()) onScopeDispose(dispose)

  return {
    streamId: panel.streamId,
    isPanelOpen: () => panel.panelOpen,
    activeTab: () => panel.activeTab,
    isEmotePreview: () => panel.emotePreview,
    buildPanelState: () => buildPanelState(panel),
    pushPanelState: () => pushPanelState(panel),
    pushPanelStateWithEpoch: () => pushPanelStateWithEpoch(panel),
    schedulePanelRoomPatch: () => schedulePanelRoomPatch(panel),
    loadPanelTabData: (tab?: string) => loadPanelTabData(panel, tab),
    openPanel: (tab?: string) => openPanel(panel, tab),
    closePanel: () => closePanel(panel),
    togglePanelFromToolbar: () => togglePanelFromToolbar(panel),
    onPanelWindowClosed: () => onPanelWindowClosed(panel),
    onPanelRequestLogin: () => onPanelRequestLogin(panel),
    handlePanelAction: (raw: unknown) => handlePanelAction(panel, raw),
    runAction: (raw: unknown) => runAction(panel, raw),
    setRoomPetDragging: (active: boolean) => setRoomPetDragging(panel, active),
    dispose,
  }
}

export type PanelModel = ReturnType<typeof usePanelModel>
