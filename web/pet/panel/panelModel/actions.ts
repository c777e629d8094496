// The panel's actions, read from the bus and carried out: tabs, room work
// (which asks for a login first when logged out), the pet's visibility, the
// appearance work and the clearing of local clicks after a logout report.

import { nextTick } from 'vue'
import { isPanelTab } from '../../../models/panel/panelBridge'
import { readPanelAction, type PanelAction } from '../../../models/panel/panelState'
import { pushPanelState } from './streaming'
import { isListTab, loadPanelTabData } from './tabData'
import { closePanel, raiseAfterRoomLeft, setEmotePreview } from './window'
import type { PanelModelState } from './state'

const afterRender = (work: () => void) => void nextTick(work)

function pushAfterRender(panel: PanelModelState): void {
  afterRender(() => {
    pushPanelState(panel)
    panel.deps.syncHitRegions()
  })
}

/** Logged out, room work closes the panel and opens the login instead. */
async function roomNeedsLogin(panel: PanelModelState): Promise<boolean> {
  if (panel.deps.isLoggedIn()) return false
  await closePanel(panel)
  panel.deps.openLoginFlow()
  return true
}

export async function handlePanelAction(panel: PanelModelState, raw: unknown): Promise<void> {
  const action: PanelAction | null = readPanelAction(raw)
  if (action === null) return
  const deps = panel.deps
  const a = deps.appearance
  switch (action.type) {
    case 'ready':
      loadPanelTabData(panel)
      pushPanelState(panel)
      return
    case 'tab-click':
      if (action.key === 'toggle') {
        panel.collapsed = !panel.collapsed
        pushAfterRender(panel)
      } else if (isPanelTab(action.key) && action.key !== panel.activeTab) {
        panel.activeTab = action.key
        if (isListTab(action.key)) loadPanelTabData(panel)
        pushAfterRender(panel)
      }
      return
    case 'set-pet-hidden':
      if (!deps.locked()) deps.setPetVisible(!action.hidden)
      return
    case 'set-room-id-input':
      deps.room.setRoomIdInput(action.value)
      pushPanelState(panel)
      return
    case 'create-room':
      deps.track('create_room_click')
      if (!(await roomNeedsLogin(panel))) await deps.room.createRoom()
      return
    case 'join-room':
      deps.track('join_room_click')
      if (!(await roomNeedsLogin(panel))) await deps.room.joinRoom()
      return
    case 'leave-room': {
      deps.track('leave_room_click', deps.currentRoomId())
      let left = false
      try {
        left = await deps.room.leaveRoom()
      } catch (error) {
        console.warn('[panel] leave room failed', error)
      }
      if (left) deps.room.clearRoomPets()
      await raiseAfterRoomLeft(panel)
      return
    }
    case 'toggle-room-member':
      deps.room.toggleRoomMember(action.memberId)
      return
    case 'set-only-show-self':
      deps.room.setOnlyShowSelf(action.value)
      deps.syncHitRegions()
      try {
        deps.persistOnlyShowSelf(action.value)
      } catch (error) {
        console.warn('[ROOM] 保存仅显示自己设置失败', error)
      }
      return
    case 'select-appearance':
      await a.selectAppearance(action.item)
      return
    case 'collect-change':
      await a.collectChange(action.payload)
      return
    case 'dismiss-all-new-assets':
      await a.dismissAllNewAssets()
      return
    case 'create-preset':
      await a.createPresetFromCurrent()
      return
    case 'delete-preset':
      await a.deletePresetById(action.presetId)
      return
    case 'apply-preset':
      await a.applyPreset(action.preset)
      return
    case 'retry-synthesis-atlas':
      if (deps.isLoggedIn()) await a.loadAtlasList()
      return
    case 'synthesis-success':
    case 'redeem-success':
      await a.reloadBagMarkingGrown()
      return
    case 'emote-preview-active':
      if (action.active && deps.locked()) return
      setEmotePreview(panel, action.active)
      return
    case 'reorder-emotes':
      await a.reorderEmotes(action.emoteAssetIds)
      return
    case 'clear-local-clicks':
      await deps.clearLocalClicks(action.reportedGrossTotal, action.cuid)
      pushPanelState(panel)
      return
  }
}

/** Carries out an action from the bus; a failure is only said. */
export const runAction = (panel: PanelModelState, raw: unknown) =>
  handlePanelAction(panel, raw).catch((error: unknown) => console.warn('[panel] action failed', error))
