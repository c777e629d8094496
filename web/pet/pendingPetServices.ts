// The pet page's calls into features that are not built yet, each under the
// name its feature will give it and doing the least the page needs: the
// appearance work behind the panel (lists, looks, presets), and where the
// login flow, the update check and the display switch are reached.

import { ref } from 'vue'
import { openLoginWindow } from '../shell/modalWindows'
import type { PanelAppearanceOps } from './usePanelModel'
import type { OwnPet } from './useOwnPet'

// ---- own pet appearance: lists, looks, presets, new marks, emote preview ----

/** The appearance state the panel shows beyond the own pet's bag: empty lists, nothing marked new. */
export function useAppearancePanelSeams(ownPet: OwnPet) {
  const atlasList = ref<unknown[]>([])
  const atlasListLoading = ref(false)
  const atlasListStatus = ref<'idle' | 'ready' | 'failed'>('idle')
  const presetList = ref<unknown[]>([])
  const presetListLoading = ref(false)
  const bagNewAssetIds = ref<number[]>([])
  const emotePreview = ref(false)
  const ops: PanelAppearanceOps = {
    loadBagList: () => ownPet.loadBagList(),
    loadAtlasList: () => {},
    loadPresetList: () => {},
    atlasListStatus: () => atlasListStatus.value,
    selectAppearance: () => {},
    collectChange: () => {},
    dismissAllNewAssets: () => {},
    createPresetFromCurrent: () => {},
    deletePresetById: () => {},
    applyPreset: () => {},
    reorderEmotes: () => {},
    reloadBagMarkingGrown: () => ownPet.loadBagList(),
    setEmotePreview: (active) => void (emotePreview.value = active),
  }
  return { atlasList, atlasListLoading, atlasListStatus, presetList, presetListLoading, bagNewAssetIds, emotePreview, ops }
}

// ---- login ----

/** Opens the login flow from the pet (a logged-out chest click). */
export function openLoginFlow(): Promise<void> {
  return openLoginWindow({ intent: 'login' })
}

// ---- update check and force-update lock ----

export { isForceUpdateLocked } from '../shell/forceUpdateLock'

export {
  isAppUpdaterEnabled,
  scheduleSilentAppUpdateCheck,
  setUpdaterAssetsHost,
  stopSilentAppUpdateCheck,
} from '../services/appUpdate'

// ---- the display switch ----

/** Moves the pet to the next monitor. */
export { switchDisplayMonitor } from './displaySwitch'
