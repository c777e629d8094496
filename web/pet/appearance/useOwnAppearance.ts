// The own pet's appearance work behind the panel: the atlas and preset
// lists, choosing skins, accessories and emotes (on the service when logged
// in, locally for a guest), emote order, presets, favourites and new marks.

import { ref, shallowRef } from 'vue'
import { buildNewSkuInventoryCounts, hasFirstOwnedBagSku, reportChooseCharacter, reportChooseItem, reportChooseSticker, reportNewSkuInventory } from '../../analytics/tracking'
import { reportAlert } from '../../services/alertReport'
import { unwrapApiData } from '../../services/apiClient'
import { atlas, createPreset, deletePreset, getPresetList, updateUserAppearance } from '../../services/apiEndpoints'
import { normalizeAtlasList, normalizePresetList, type AppearancePreset } from '../../services/apiShaping'
import { getUserAccessoryAssetId, getUserAccessoryAssetName, getUserCharacterAssetId, getUserCharacterAssetName, getUserEmoteAssets } from '../../services/appearanceAssets'
import { getAppearanceAssetById, resolveAppearanceAssetFileName } from '../../services/appearanceCatalog'
import { isSilentApiError, showApiErrorToast } from '../../services/errcode'
import { codeError } from '../../services/errcode'
import { showToast } from '../../services/toast'
import { grownAssetIds, isEmoteReorder, planAppearanceChoice, type ChoiceContext } from './appearanceChoice'
import {
  MAX_PRESETS,
  clearNewAssets,
  defaultGuestEmoteItems,
  markAssetsNew,
  matchesSavedPreset,
  readNewAssetIds,
  stripPngSuffix,
  type AppearanceItem,
  type EmoteItem,
} from '../../models/appearance/appearanceItems'
import type { GlobalStore } from '../../models/counting/globalStore'
import type { OwnPet } from './useOwnPet'
import type { PanelAppearanceOps } from '../panel/panelModel'

export interface OwnAppearanceDeps {
  store: GlobalStore
  ownPet: OwnPet
  /** Tells the room the own pet's new look. */
  emitRoomDesktopChange(payload: { b: number; c?: number }): void
  /** The page's activity refresh, which brings the catalogue the presets are completed from. */
  refreshActivity(): Promise<void>
}

/** Joins a running load; `forced` waits for it and then loads again. */
function singleFlight(run: () => Promise<void>) {
  let running: Promise<void> | null = null
  return async (forced = false): Promise<void> => {
    if (running && !forced) return running
    if (running) await running.catch(() => undefined)
    running = run().finally(() => {
      running = null
    })
    return running
  }
}

const trackOf = (item: AppearanceItem) => ({ itemId: item.asset_id, itemRarity: item.rarity })
const fileOf = (id: unknown, type: string) => (getAppearanceAssetById(id)?.asset_type === type ? resolveAppearanceAssetFileName(id) : '')

/** A preset's names and offsets from the catalogue, where it knows the ids. */
export function completePreset(preset: AppearancePreset): AppearancePreset {
  const out: AppearancePreset = { ...preset }
  const character = getAppearanceAssetById(preset.character_asset_id)
  if (character?.asset_type === 'character_skin') {
    out.character_asset_name = fileOf(preset.character_asset_id, 'character_skin') || out.character_asset_name
    Object.assign(out, {
      character_offset_x: character.offset_x,
      character_offset_y: character.offset_y,
      character_my_offset_x: character.my_offset_x,
      character_my_offset_y: character.my_offset_y,
    })
  }
  const accessory = getAppearanceAssetById(preset.accessory_asset_id)
  if (accessory?.asset_type === 'accessory') {
    out.accessory_asset_name = fileOf(preset.accessory_asset_id, 'accessory') || out.accessory_asset_name
    Object.assign(out, {
      accessory_offset_x: accessory.offset_x,
      accessory_offset_y: accessory.offset_y,
      accessory_my_offset_x: accessory.my_offset_x,
      accessory_my_offset_y: accessory.my_offset_y,
    })
  }
  if (out.emotes) {
    out.emotes = out.emotes.map((emote) => {
      const entry = getAppearanceAssetById(emote.asset_id)
      return entry?.asset_type === 'emote' ? { ...emote, asset_name: resolveAppearanceAssetFileName(emote.asset_id) || emote.asset_name, x: entry.offset_x, y: entry.offset_y } : emote
    })
  }
  return out
}

export function useOwnAppearance(deps: OwnAppearanceDeps) {
  const { store, ownPet } = deps
  const atlasList = shallowRef<unknown[]>([])
  const atlasListLoading = ref(false)
  const atlasListStatus = ref<'idle' | 'ready' | 'failed'>('idle')
  const presetList = shallowRef<AppearancePreset[]>([])
  const presetListLoading = ref(false)
  const bagNewAssetIds = ref<number[]>([...readNewAssetIds()])
  const guestEmotes = ref<EmoteItem[]>(defaultGuestEmoteItems())
  const emotePreview = ref(false)
  let busy = false
  let presetCreating = false
  let presetDeleting = false

  const refreshMarks = () => void (bagNewAssetIds.value = [...readNewAssetIds()])

  /** The equipped emotes: the user's when logged in, else the guest's. */
  const equippedEmotes = (): EmoteItem[] =>
    store.isLoggedIn ? getUserEmoteAssets(store.userInfo).map((e) => ({ id: Number(e.id), name: e.name })) : guestEmotes.value
  const equippedIds = () => equippedEmotes().map((e) => e.id).filter((id) => Number.isFinite(id))

  const loadAtlasList = singleFlight(async () => {
    atlasListLoading.value = true
    try {
      atlasList.value = normalizeAtlasList(unwrapApiData(await atlas()))
      atlasListStatus.value = 'ready'
    } catch (error) {
      atlasListStatus.value = 'failed'
      if (!isSilentApiError(error)) {
        console.warn('[atlas] load failed', error)
        atlasList.value = []
      }
    } finally {
      atlasListLoading.value = false
    }
  })

  const loadPresetList = singleFlight(async () => {
    if (!store.isLoggedIn) {
      presetList.value = []
      return
    }
    presetListLoading.value = true
    try {
      await deps.refreshActivity()
      presetList.value = normalizePresetList(unwrapApiData(await getPresetList())).map(completePreset)
    } catch (error) {
      if (!isSilentApiError(error)) {
        console.warn('[presetList] load failed', error)
        presetList.value = []
      }
    } finally {
      presetListLoading.value = false
    }
  })

  function emitOwnDesktopChange(): void {
    const b = getUserCharacterAssetId(store.userInfo)
    if (b <= 0) return
    const c = getUserAccessoryAssetId(store.userInfo)
    deps.emitRoomDesktopChange(c > 0 ? { b, c } : { b })
  }

  function choiceContext(): ChoiceContext {
    return {
      loggedIn: store.isLoggedIn,
      worn: {
        characterId: getUserCharacterAssetId(store.userInfo),
        accessoryId: getUserAccessoryAssetId(store.userInfo),
        accessoryKey: stripPngSuffix(store.isLoggedIn ? getUserAccessoryAssetName(store.userInfo) : (ownPet.selectedPartId.value ?? '')),
        emoteIds: equippedIds(),
      },
      selectedRoleId: ownPet.selectedRoleId.value,
      userRoleId: store.userInfo?.role_id,
      bag: ownPet.bagList.value,
    }
  }

  const FAILURES = {
    character_skin: ['[appearance] 角色更换失败', 'appearance:character_apply_failed'],
    accessory: ['[appearance] 配件更换失败', 'appearance:accessory_apply_failed'],
    emote: ['[appearance] 表情更换失败', 'appearance:sticker_apply_failed'],
  } as const

  async function selectAppearance(raw: Record<string, unknown>): Promise<void> {
    if (busy) return
    const item = raw as AppearanceItem
    const plan = planAppearanceChoice(item, choiceContext())
    if (plan.kind === 'none') return
    if (plan.kind === 'wrong-role') return void showToast(codeError(20017, { appendCode: false }), 2500)
    if (!store.isLoggedIn) return chooseAsGuest(item, plan)
    busy = true
    try {
      const reply = unwrapApiData<Record<string, unknown>>(await updateUserAppearance(plan.look))
      store.applyAppearanceFromApi(reply as never)
      if (plan.part === 'character_skin') {
        ownPet.selectedRoleId.value = plan.key
        emitOwnDesktopChange()
        reportChooseCharacter(trackOf(item))
      } else if (plan.part === 'accessory') {
        ownPet.selectedPartId.value = getUserAccessoryAssetName(store.userInfo) || null
        emitOwnDesktopChange()
        if (plan.added) reportChooseItem(trackOf(item))
      } else if (plan.added) reportChooseSticker(trackOf(item))
    } catch (error) {
      const [line, alert] = FAILURES[plan.part]
      console.warn(line, error)
      reportAlert(alert)
      showApiErrorToast(error)
    } finally {
      busy = false
    }
  }

  function chooseAsGuest(item: AppearanceItem, plan: Extract<ReturnType<typeof planAppearanceChoice>, { kind: 'change' }>): void {
    if (plan.part === 'character_skin') {
      ownPet.selectedRoleId.value = plan.key
      const keep = new Set(plan.look.emote_asset_ids)
      guestEmotes.value = guestEmotes.value.filter((e) => keep.has(e.id))
      reportChooseCharacter(trackOf(item))
    } else if (plan.part === 'accessory') {
      ownPet.selectedPartId.value = plan.added ? item.asset_name : null
      if (plan.added) reportChooseItem(trackOf(item))
    } else {
      const byId = new Map(guestEmotes.value.map((e) => [e.id, e]))
      byId.set(item.asset_id, { id: item.asset_id, name: item.asset_name })
      guestEmotes.value = plan.look.emote_asset_ids.map((id) => byId.get(id)!).filter(Boolean)
      if (plan.added) reportChooseSticker(trackOf(item))
    }
  }

  async function reorderEmotes(ids: number[]): Promise<void> {
    if (busy || !isEmoteReorder(ids, equippedIds())) return
    if (!store.isLoggedIn) {
      const byId = new Map(guestEmotes.value.map((e) => [e.id, e]))
      guestEmotes.value = ids.map((id) => byId.get(id)!)
      return
    }
    busy = true
    try {
      const look = { character_asset_id: getUserCharacterAssetId(store.userInfo), accessory_asset_id: getUserAccessoryAssetId(store.userInfo), emote_asset_ids: ids }
      store.applyAppearanceFromApi(unwrapApiData<Record<string, unknown>>(await updateUserAppearance(look)) as never)
    } catch (error) {
      console.warn('[appearance] 表情顺序更新失败', error)
      showApiErrorToast(error)
    } finally {
      busy = false
    }
  }

  async function createPresetFromCurrent(): Promise<void> {
    if (!store.isLoggedIn || presetCreating || presetDeleting || presetList.value.length >= MAX_PRESETS) return
    const character = getUserCharacterAssetId(store.userInfo)
    if (character <= 0) return void console.warn('[preset] 缺少 character.id，无法创建预设')
    const accessory = getUserAccessoryAssetId(store.userInfo)
    presetCreating = true
    try {
      unwrapApiData(await createPreset({ character_asset_id: character, accessory_asset_id: accessory, emote_asset_ids: equippedIds() }))
      const provisional: AppearancePreset = {
        preset_id: -Date.now(),
        character_asset_id: character,
        ...(accessory > 0 ? { accessory_asset_id: accessory } : {}),
        character_asset_name: getUserCharacterAssetName(store.userInfo),
        accessory_asset_name: getUserAccessoryAssetName(store.userInfo),
      }
      presetList.value = [...presetList.value, provisional].slice(0, MAX_PRESETS)
      void loadPresetList(true)
    } catch (error) {
      console.warn('[preset] 创建失败', error)
      reportAlert('preset:create_failed')
      showApiErrorToast(error)
    } finally {
      presetCreating = false
    }
  }

  async function deletePresetById(presetId: number): Promise<void> {
    if (!store.isLoggedIn || presetCreating || presetDeleting || !(presetId > 0)) return
    presetDeleting = true
    try {
      unwrapApiData(await deletePreset(presetId))
      presetList.value = presetList.value.filter((preset) => preset.preset_id !== presetId)
      void loadPresetList(true)
    } catch (error) {
      console.warn('[preset] 删除失败', error)
      reportAlert('preset:delete_failed')
      showApiErrorToast(error)
    } finally {
      presetDeleting = false
    }
  }

  async function applyPreset(raw: Record<string, unknown>): Promise<void> {
    const preset = raw as unknown as AppearancePreset
    const character = Number(preset.character_asset_id)
    if (!store.isLoggedIn || busy || presetCreating || presetDeleting || !(character > 0)) return
    const before = { character: getUserCharacterAssetId(store.userInfo), accessory: getUserAccessoryAssetId(store.userInfo), emotes: equippedIds() }
    const emotes = (preset.emotes ?? []).map((e) => e.asset_id)
    const current = { characterAssetId: before.character, accessoryAssetId: before.accessory, emoteAssetIds: before.emotes }
    if (matchesSavedPreset({ ...current, presets: [preset] })) return
    busy = true
    try {
      const accessory = Number(preset.accessory_asset_id) > 0 ? Number(preset.accessory_asset_id) : 0
      const reply = unwrapApiData<Record<string, unknown>>(await updateUserAppearance({ character_asset_id: character, accessory_asset_id: accessory, emote_asset_ids: emotes }))
      store.applyAppearanceFromApi(reply as never)
      const bagSkin = ownPet.bagList.value.find((item) => item.asset_type === 'character_skin' && item.asset_id === character)
      ownPet.selectedRoleId.value = stripPngSuffix(bagSkin?.asset_name || getUserCharacterAssetName(store.userInfo) || preset.character_asset_name)
      ownPet.selectedPartId.value = getUserAccessoryAssetName(store.userInfo) || preset.accessory_asset_name || null
      emitOwnDesktopChange()
      const rarityOf = (id: number) => ownPet.bagList.value.find((item) => item.asset_id === id)?.rarity
      if (character !== before.character) reportChooseCharacter({ itemId: character, itemRarity: rarityOf(character) })
      if (accessory > 0 && accessory !== before.accessory) reportChooseItem({ itemId: accessory, itemRarity: rarityOf(accessory) })
      for (const id of emotes) if (!before.emotes.includes(id)) reportChooseSticker({ itemId: id, itemRarity: rarityOf(id) })
    } catch (error) {
      console.warn('[preset] 应用预设失败', error)
      reportAlert('preset:apply_failed')
      showApiErrorToast(error)
    } finally {
      busy = false
    }
  }

  function collectChange(payload: { assetId: number; is_collect: number }): void {
    ownPet.bagList.value = ownPet.bagList.value.map((item) => (item.asset_id === payload.assetId ? { ...item, is_collect: payload.is_collect } : item))
  }

  function dismissAllNewAssets(): void {
    clearNewAssets()
    refreshMarks()
  }

  async function reloadBagMarkingGrown(): Promise<void> {
    // The bag as the change found it: a load still running may have been answered after the change.
    const before = ownPet.bagList.value
    await ownPet.bagLoadSettled()
    await ownPet.loadBagList()
    const after = ownPet.bagList.value
    markAssetsNew(grownAssetIds(before, after))
    refreshMarks()
    const quantities = new Map(before.map((item) => [item.asset_id, Number(item.quantity) || 0]))
    if (hasFirstOwnedBagSku(quantities, after)) reportNewSkuInventory(buildNewSkuInventoryCounts(after))
  }

  /** Logging out: no presets, the guest's emotes. */
  function resetToGuest(): void {
    presetList.value = []
    guestEmotes.value = defaultGuestEmoteItems()
  }

  const ops: PanelAppearanceOps = {
    loadBagList: () => ownPet.loadBagList(),
    loadAtlasList: () => loadAtlasList(),
    loadPresetList: () => loadPresetList(),
    atlasListStatus: () => atlasListStatus.value,
    selectAppearance,
    collectChange,
    dismissAllNewAssets,
    createPresetFromCurrent,
    deletePresetById,
    applyPreset,
    reorderEmotes,
    reloadBagMarkingGrown,
    setEmotePreview: (active) => void (emotePreview.value = active),
  }

  return { atlasList, atlasListLoading, atlasListStatus, presetList, presetListLoading, bagNewAssetIds, guestEmotes, emotePreview, equippedEmotes, refreshMarks, resetToGuest, reloadBagMarkingGrown, ops }
}
