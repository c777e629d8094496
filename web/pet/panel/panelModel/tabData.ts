// The lists a tab shows, loaded when the tab comes up with the panel open.

import type { PanelModelState } from './state'

/** The tabs that load lists of their own. */
export const isListTab = (tab: string) => tab === 'bag' || tab === 'atlas' || tab === 'exchange'

export function loadPanelTabData(panel: PanelModelState, tab: string = panel.activeTab): void {
  if (!panel.panelOpen) return
  const a = panel.deps.appearance
  if (tab === 'bag') {
    a.loadBagList()
    a.loadPresetList()
  } else if (tab === 'atlas') {
    a.loadBagList()
    a.loadAtlasList()
  } else if (tab === 'exchange') {
    a.loadBagList()
    if (panel.deps.isLoggedIn() && a.atlasListStatus() !== 'ready') a.loadAtlasList()
  }
}
