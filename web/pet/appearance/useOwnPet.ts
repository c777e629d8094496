// The own pet's look: body, head and accessory layers of the user's
// character skin on the current assets host (built-in pictures until the
// activity configuration names a host and the catalog can draw the skin),
// and the bag behind the chests' duplicate test.

import { computed, ref, shallowRef, watch } from 'vue'
import { getBagList } from '../../services/apiEndpoints'
import { unwrapApiData } from '../../services/apiClient'
import { normalizeBagList, type BagAsset } from '../../services/apiShaping'
import { isSilentApiError } from '../../services/errcode'
import {
  buildAssetUrl,
  canResolveCharacterSkinLayers,
  getUserAccessoryAssetId,
  getUserAccessoryAssetName,
  getUserAccessoryOffset,
  getUserCharacterAssetId,
  getUserCharacterAssetName,
  isLocalRoleAssetsHost,
  LOCAL_ROLE_ASSETS_HOST,
  resolveAppearanceAssetDisplayUrl,
  resolveCharacterSkinLayerUrl,
} from '../../services/appearanceAssets'
import { appearanceAssetCatalog } from '../../services/appearanceCatalog'
import { preloadImage } from '../../shell/preload'
import { emoteFileKey } from './emoteNames'
import { DEFAULT_ACCESSORY_FILE, DEFAULT_ROLE_ASSET_KEY, guestAssetList, stripPngSuffix } from '../../models/appearance/appearanceItems'
import type { GlobalStore } from '../../models/counting/globalStore'

export const SPRITE_PRELOAD_TIMEOUT_MS = 2500
export const GUEST_SPRITE_PRELOAD_TIMEOUT_MS = 400

type Layer = 'body' | 'head'

export function characterLayerUrl(fileKey: string, assetId: number, layer: Layer, frame: number, host: string): string {
  if (!isLocalRoleAssetsHost(host)) {
    const remote = resolveCharacterSkinLayerUrl({ assetId, fileKey, layer, action: frame, assetsHost: host })
    if (remote !== '') return remote
  }
  const key = stripPngSuffix(fileKey)
  return key === '' ? '' : buildAssetUrl(host, `character/${key}_${layer}_${frame}.png`)
}

export function accessoryUrl(partId: string | null, assetId: number, host: string): string {
  if (!partId) return ''
  if (!isLocalRoleAssetsHost(host)) {
    const remote = resolveAppearanceAssetDisplayUrl({ assetId, fileKey: stripPngSuffix(partId), assetType: 'accessory', assetsHost: host })
    if (remote !== '') return remote
  }
  return buildAssetUrl(host, `accessory/${/\.png$/i.test(partId) ? partId : `${partId}.png`}`)
}

/** An emote's picture by its file key: the catalogue's on a remote host, else "emote/<key>.png"; none for a name that is no plain key. */
export function emoteUrl(fileKey: string, host: string, assetId = 0): string {
  const key = emoteFileKey(fileKey)
  if (key === '') return ''
  if (!isLocalRoleAssetsHost(host)) {
    const remote = resolveAppearanceAssetDisplayUrl({ assetId, fileKey: key, assetType: 'emote', assetsHost: host })
    if (remote !== '') return remote
  }
  return buildAssetUrl(host, `emote/${key}.png`)
}

/** The emote fan's picture lookup: "emote/<name>" (with or without ".png") is an emote, any other path is the host's. */
export function emoteMenuUrl(path: string, host: string): string {
  const emote = /^emote\/(.+)$/i.exec(path)
  return emote ? emoteUrl(emote[1]!, host) : buildAssetUrl(host, path)
}

function canShowCharacter(fileKey: string, assetId: number, host: string): boolean {
  if (!isLocalRoleAssetsHost(host) && canResolveCharacterSkinLayers({ assetId, fileKey })) return true
  return characterLayerUrl(fileKey, 0, 'body', 1, host) !== '' && characterLayerUrl(fileKey, 0, 'head', 1, host) !== ''
}

function canShowAccessory(partId: string, assetId: number, host: string): boolean {
  return accessoryUrl(partId, assetId, host) !== ''
}

export function useOwnPet(store: GlobalStore) {
  const selectedRoleId = ref(DEFAULT_ROLE_ASSET_KEY)
  const selectedPartId = ref<string | null>(DEFAULT_ACCESSORY_FILE)
  const assetsHost = ref(LOCAL_ROLE_ASSETS_HOST)
  const spritesReady = ref(false)
  const bagList = shallowRef<BagAsset[]>(guestAssetList())
  const bagListLoading = ref(false)
  const bagListFailed = ref(false)
  let bagLoad: Promise<void> | null = null

  const characterId = computed(() => getUserCharacterAssetId(store.userInfo))
  const accessoryId = computed(() => getUserAccessoryAssetId(store.userInfo))
  const layerUrl = (layer: Layer, frame: number) => characterLayerUrl(selectedRoleId.value, characterId.value, layer, frame, assetsHost.value)
  const accessoryOffset = computed(() => getUserAccessoryOffset(store.userInfo))
  const accessoryLayerUrl = computed(() => accessoryUrl(selectedPartId.value, accessoryId.value, assetsHost.value))

  const preloadFrames = (timeoutMs = SPRITE_PRELOAD_TIMEOUT_MS) =>
    Promise.all([layerUrl('head', 2), layerUrl('body', 2), layerUrl('body', 3)].map((src) => preloadImage(src, timeoutMs)))

  const userRoleKey = () => stripPngSuffix(getUserCharacterAssetName(store.userInfo))
  const userAccessory = () => getUserAccessoryAssetName(store.userInfo)

  /** The built-in guest look, shown at once at mount. */
  function showGuestSprites(): void {
    if (spritesReady.value) return
    assetsHost.value = LOCAL_ROLE_ASSETS_HOST
    selectedRoleId.value = DEFAULT_ROLE_ASSET_KEY
    selectedPartId.value = DEFAULT_ACCESSORY_FILE
    void preloadFrames(GUEST_SPRITE_PRELOAD_TIMEOUT_MS)
    spritesReady.value = true
  }

  function refreshOwnAppearance(host: string = assetsHost.value): void {
    const role = userRoleKey() || selectedRoleId.value || DEFAULT_ROLE_ASSET_KEY
    const roleId = characterId.value
    const accessory = userAccessory() || (store.isLoggedIn ? '' : (selectedPartId.value ?? ''))
    if (!canShowCharacter(role, roleId, host)) return
    if (accessory !== '' && !canShowAccessory(accessory, accessoryId.value, host)) return
    assetsHost.value = host
    selectedRoleId.value = role
    selectedPartId.value = accessory !== '' ? accessory : null
    spritesReady.value = true
    void preloadFrames()
  }

  /** After every activity pass: sprites ready once, from the user's record when it can show. */
  function ensureSpritesAfterActivity(): void {
    if (spritesReady.value) return
    const role = userRoleKey()
    if (role && canShowCharacter(role, characterId.value, assetsHost.value)) selectedRoleId.value = role
    if (store.isLoggedIn) selectedPartId.value = userAccessory() || null
    void preloadFrames()
    spritesReady.value = true
  }

  watch(
    () => [getUserCharacterAssetId(store.userInfo), getUserCharacterAssetName(store.userInfo)],
    () => {
      if (spritesReady.value) refreshOwnAppearance()
      else if (canShowCharacter(userRoleKey(), characterId.value, assetsHost.value) && userRoleKey()) selectedRoleId.value = userRoleKey()
    },
  )
  watch(
    () => [accessoryId.value, userAccessory()],
    () => {
      if (spritesReady.value) return refreshOwnAppearance()
      const accessory = userAccessory()
      if (accessory === '') selectedPartId.value = store.isLoggedIn ? null : DEFAULT_ACCESSORY_FILE
      else if (canShowAccessory(accessory, accessoryId.value, assetsHost.value)) selectedPartId.value = accessory
    },
  )
  // A catalog that arrives later can draw a skin the built-in pictures cannot.
  watch(
    () => appearanceAssetCatalog.value.size,
    () => {
      if (spritesReady.value && !isLocalRoleAssetsHost(assetsHost.value)) refreshOwnAppearance()
    },
  )

  async function runBagLoad(): Promise<void> {
    if (!store.isLoggedIn) {
      bagList.value = guestAssetList()
      bagListLoading.value = false
      return
    }
    bagListLoading.value = true
    try {
      bagList.value = normalizeBagList(unwrapApiData(await getBagList()))
      bagListFailed.value = false
    } catch (error) {
      bagListFailed.value = true
      if (isSilentApiError(error)) return
      console.warn('[bagList] load failed', error)
      if (!store.isLoggedIn) bagList.value = guestAssetList()
    } finally {
      bagListLoading.value = false
    }
  }

  function loadBagList(): Promise<void> {
    bagLoad ??= runBagLoad().finally(() => {
      bagLoad = null
    })
    return bagLoad
  }

  /** Waits for a running bag load, starting none. */
  const bagLoadSettled = (): Promise<void> => bagLoad ?? Promise.resolve()

  /** Logging out: the guest's bag and look. */
  function resetToGuest(): void {
    bagList.value = guestAssetList()
    selectedRoleId.value = DEFAULT_ROLE_ASSET_KEY
    selectedPartId.value = DEFAULT_ACCESSORY_FILE
  }

  return {
    selectedRoleId,
    selectedPartId,
    assetsHost,
    spritesReady,
    bagList,
    bagListLoading,
    bagListFailed,
    layerUrl,
    accessoryLayerUrl,
    accessoryOffset,
    showGuestSprites,
    refreshOwnAppearance,
    ensureSpritesAfterActivity,
    loadBagList,
    bagLoadSettled,
    resetToGuest,
  }
}

export type OwnPet = ReturnType<typeof useOwnPet>
