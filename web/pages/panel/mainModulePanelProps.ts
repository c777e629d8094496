// What the panel's frame takes: the panel record's room and content fields as
// the panel page hands them on, and the frame's own switches.

import type { StyleValue } from 'vue'
import type { PanelContent, PanelRoomSummary } from '../../models/panel/panelState'

type PanelContentShown = Pick<
  PanelContent,
  | 'petDockVisible'
  | 'selectedRoleId'
  | 'selectedPartId'
  | 'selectedEmoteAssetIds'
  | 'assetsCdnHost'
  | 'bagListLoading'
  | 'bagListFailed'
  | 'atlasListLoading'
  | 'atlasListStatus'
  | 'presetListLoading'
>

/** The room id field is the frame's model (`v-model:room-id-input`), not a prop. */
export type MainModulePanelProps = Omit<PanelRoomSummary, 'roomIdInput'> &
  PanelContentShown & {
    visible: boolean
    collapsed: boolean
    dragging: boolean
    activeTab: string
    panelStyle?: StyleValue
    panelDragMouseDown: (event: MouseEvent) => void
    atlasList: Array<Record<string, unknown>>
    bagList: Array<Record<string, unknown>>
    bagNewAssetIds: Set<number>
    presetList: Array<Record<string, unknown>>
    panelUiEpoch: number
  }
