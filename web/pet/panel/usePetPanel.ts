// The pet page's side of the function panel: the panel model fed from the
// page's state, its bus listeners and the tray and dock items that open it.

import { watch, type Ref } from 'vue'
import { reportLeaveRoomClick, reportCreateRoomClick, reportJoinRoomClick } from '../../analytics/tracking'
import { reportAlert } from '../../services/alertReport'
import { getLoadedAppearanceAssetJsonTs } from '../../services/appearanceCatalog'
import { diagnosticErrorCode, logDiagnostic } from '../../services/diagnosticLog'
import { persistDesktopPlimSettings } from '../../shell/desktopSettings'
import { i18n } from '../../shell/i18n'
import { showToast } from '../../services/toast'
import { persistCumulativeClickCount, persistKeyPressClickCount } from '../../models/counting/cumulativeClickStorage'
import type { useGlobalStore } from '../../models/counting/globalStore'
import { useOpenLoginFlow } from '../../models/panel/openLoginFlow'
import {
  closePanelWindow,
  emitPanelRoomMembersPatch,
  emitPanelState,
  listenPanelAction,
  listenPanelRequestLogin,
  listenPanelWindowClosed,
  openPanelWindow,
  raisePanelWindowAbovePets,
} from '../../models/panel/panelBridge'
import { emitPanelCounts } from '../../models/panel/panelCounts'
import type { PanelContent } from '../../models/panel/panelState'
import { usePanelModel, type PanelModel } from './panelModel'
import { usePanelRoom } from './usePanelRoom'
import type { PetPageScope } from '../pageScope'
import type { PetRoom } from '../room/usePetRoom'
import { useOwnAppearance } from '../appearance/useOwnAppearance'
import type { OwnPet } from '../appearance/useOwnPet'

type Store = ReturnType<typeof useGlobalStore>

export interface PetPanelDeps {
  store: Store
  ownPet: OwnPet
  petRoom: PetRoom
  settings: { onlyShowSelf: boolean }
  ownId(): number
  petVisible: Ref<boolean>
  setPetVisible(visible: boolean): void
  locked(): boolean
  syncHitRegions(): void
  /** The page's activity refresh (joined when one runs). */
  refreshActivity(): Promise<void>
}

const finiteIds = (list: unknown[]) => list.map(Number).filter((id) => Number.isFinite(id))

/**
 * Clicks counted after the logout reported its total stay: only the local
 * clicks that total included (its total minus the server's) leave the count.
 */
export function localClicksAfterReport(local: number, reportedGrossTotal: number, serverTotal: number): number {
  const included = Math.max(0, reportedGrossTotal - serverTotal)
  return Math.max(0, local - included)
}

/** The panel's bridge: its actions, its window closed, its login request (the dock and tray items that open it are the tray bindings'). */
export function listenPanelBridge(scope: PetPageScope, model: Pick<PanelModel, 'runAction' | 'onPanelWindowClosed' | 'onPanelRequestLogin'>): void {
  scope.keep('panel', () => listenPanelAction((action) => void model.runAction(action)))
  scope.keep('panel', () => listenPanelWindowClosed(() => model.onPanelWindowClosed()))
  scope.keep('panel', () => listenPanelRequestLogin(() => model.onPanelRequestLogin()))
}

export function usePetPanel(deps: PetPanelDeps) {
  const { store, ownPet } = deps
  const room = deps.petRoom.room
  const roomPanel = usePanelRoom({
    room,
    members: deps.petRoom.members,
    pets: deps.petRoom.pets,
    ownId: deps.ownId,
    settings: deps.settings,
  })
  const appearance = useOwnAppearance({ store, ownPet, emitRoomDesktopChange: (payload) => room.emitRoomDesktopChange(payload), refreshActivity: deps.refreshActivity })
  const { openLoginFlow } = useOpenLoginFlow()
  // The server total the last report was measured against, kept past the logout that clears the user.
  let lastServerClickTotal = 0
  watch(
    () => (store.userInfo !== null ? store.serverClickTotal : null),
    (total) => {
      if (total !== null) lastServerClickTotal = total
    },
    { immediate: true },
  )

  const readContent = (): PanelContent => {
    const emotes = appearance.equippedEmotes().map((e) => e.id)
    return {
      petDockVisible: deps.petVisible.value,
      selectedRoleId: ownPet.selectedRoleId.value,
      selectedPartId: ownPet.selectedPartId.value,
      selectedEmoteAssetIds: finiteIds(emotes),
      assetsCdnHost: ownPet.assetsHost.value,
      assetsJsonTs: getLoadedAppearanceAssetJsonTs(),
      atlasList: appearance.atlasList.value,
      bagList: ownPet.bagList.value,
      bagNewAssetIds: appearance.bagNewAssetIds.value,
      bagListLoading: ownPet.bagListLoading.value,
      bagListFailed: ownPet.bagListFailed.value,
      atlasListLoading: appearance.atlasListLoading.value,
      atlasListStatus: appearance.atlasListStatus.value,
      presetList: appearance.presetList.value,
      presetListLoading: appearance.presetListLoading.value,
      userInfo: store.userInfo ? { ...store.userInfo } : null,
      isLoggedIn: store.isLoggedIn,
    }
  }

  const model = usePanelModel({
    readContent,
    readCounts: () => ({ localClickCount: store.localClickCount, cumulativeClickCount: store.cumulativeClickCount }),
    readRoom: roomPanel.read,
    locked: deps.locked,
    isLoggedIn: () => store.isLoggedIn,
    currentRoomId: () => room.currentRoomId.value,
    emitState: (state) => emitPanelState(state).catch((error: unknown) => console.warn('[panel] state send failed', error)),
    emitPatch: (patch) => emitPanelRoomMembersPatch(patch).catch((error: unknown) => console.warn('[panel] patch send failed', error)),
    emitCounts: (update) => emitPanelCounts(update).catch((error: unknown) => console.warn('[panel] counts send failed', error)),
    openWindow: (tab) => openPanelWindow(tab),
    closeWindow: () => closePanelWindow(),
    raiseWindow: () => raisePanelWindowAbovePets(),
    room: roomPanel.ops,
    appearance: appearance.ops,
    setPetVisible: deps.setPetVisible,
    persistOnlyShowSelf: (value) => void persistDesktopPlimSettings({ onlyShowSelf: value }),
    async clearLocalClicks(reportedGrossTotal, cuid) {
      store.setLocalClickCount(localClicksAfterReport(store.localClickCount, reportedGrossTotal, lastServerClickTotal))
      await persistKeyPressClickCount(undefined, { force: true })
      await persistCumulativeClickCount(reportedGrossTotal, cuid)
    },
    track(event, roomId) {
      if (event === 'create_room_click') reportCreateRoomClick()
      else if (event === 'join_room_click') reportJoinRoomClick()
      else reportLeaveRoomClick(roomId)
    },
    openLoginFlow,
    toast: (key) => showToast(i18n.global.t(key)),
    reportAlert,
    logDiagnostic: (area, event, fields, level) => logDiagnostic(area, event, fields as Parameters<typeof logDiagnostic>[2], level),
    diagnosticErrorCode,
    syncHitRegions: deps.syncHitRegions,
    onPanelOpened: () => deps.syncHitRegions(),
  })

  return {
    model,
    /** The panel's bridge in the page's scope. */
    listenPanel: (scope: PetPageScope) => listenPanelBridge(scope, model),
    pushPanelState: () => model.pushPanelState(),
    reloadPanelTabData: () => model.loadPanelTabData(),
    togglePanelFromToolbar: () => void model.togglePanelFromToolbar(),
    emotePreview: appearance.emotePreview,
    equippedEmotes: () => appearance.equippedEmotes(),
    resetAppearanceToGuest: () => appearance.resetToGuest(),
    /** Re-reads the new marks after another part of the page marked an asset. */
    refreshNewMarks: () => appearance.refreshMarks(),
    /** Reloads the bag, marks grown and new items and reports a first owned one. */
    reloadBagMarkingGrown: () => appearance.reloadBagMarkingGrown(),
  }
}
