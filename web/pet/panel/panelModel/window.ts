// The panel window: opening (not under the update lock), closing (a failed
// close still counts), the toolbar toggle with its guard after the window
// closed itself, the login asked for from the panel, and raising the window
// again after the room was left.

import { followContent, pushPanelState, pushPanelStateWithEpoch } from './streaming'
import { isListTab, loadPanelTabData } from './tabData'
import type { PanelModelState } from './state'

export const PANEL_REOPEN_GUARD_MS = 400

export function setEmotePreview(panel: PanelModelState, active: boolean): void {
  if (panel.emotePreview === active) return
  panel.emotePreview = active
  panel.deps.appearance.setEmotePreview(active)
}

export async function openPanel(panel: PanelModelState, tab?: string): Promise<void> {
  const deps = panel.deps
  if (deps.locked()) {
    deps.toast('update_force_lock_hint')
    return
  }
  if (tab !== undefined) panel.activeTab = tab
  panel.collapsed = false
  panel.panelOpen = true
  followContent(panel, true)
  try {
    await deps.openWindow(panel.activeTab)
  } catch (error) {
    console.warn(tab === undefined ? '[panel] open failed' : '[panel] open tab failed', error)
    deps.reportAlert('desktop:panel_open_failed')
    void deps.logDiagnostic(
      'DESKTOP',
      'operation_failed',
      { operation: 'panel_open', tab: panel.activeTab, reason_code: deps.diagnosticErrorCode(error) },
      'error',
    )
    panel.panelOpen = false
    followContent(panel, false)
    return
  }
  if (tab === undefined || isListTab(tab)) loadPanelTabData(panel)
  pushPanelState(panel)
  deps.onPanelOpened()
  deps.syncHitRegions()
}

function markClosed(panel: PanelModelState): void {
  panel.panelOpen = false
  followContent(panel, false)
  setEmotePreview(panel, false)
  pushPanelStateWithEpoch(panel)
  panel.deps.syncHitRegions()
}

export async function closePanel(panel: PanelModelState): Promise<void> {
  const deps = panel.deps
  try {
    await deps.closeWindow()
  } catch (error) {
    console.warn('[panel] close failed', error)
    void deps.logDiagnostic('DESKTOP', 'operation_failed', { operation: 'panel_close', reason_code: deps.diagnosticErrorCode(error) }, 'warn')
  }
  markClosed(panel)
}

export function togglePanelFromToolbar(panel: PanelModelState): Promise<void> {
  if (panel.panelOpen) return closePanel(panel)
  if (panel.now() < panel.reopenGuardUntil) return Promise.resolve()
  return openPanel(panel)
}

export function onPanelWindowClosed(panel: PanelModelState): void {
  panel.reopenGuardUntil = panel.now() + PANEL_REOPEN_GUARD_MS
  markClosed(panel)
}

export function onPanelRequestLogin(panel: PanelModelState): void {
  if (panel.deps.locked()) return
  void closePanel(panel).then(() => panel.deps.openLoginFlow())
}

export async function raiseAfterRoomLeft(panel: PanelModelState): Promise<void> {
  if (!panel.panelOpen) return
  pushPanelState(panel)
  try {
    await panel.deps.raiseWindow()
  } catch (error) {
    console.warn('[panel] raise after leave room failed', error)
  }
}
