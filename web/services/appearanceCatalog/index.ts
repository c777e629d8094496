// The page's copy of the service's appearance catalog: every wearable asset
// with its picture, offsets and, for character skins, the body and head
// layers the pet is drawn from; and the atlas pictures of the bag and atlas
// lists. Found through a pointer file on the asset host, stored in IndexedDB
// for every window, held in memory per page.

export { toFiniteNumber } from './cache'
export { assetTypeToAtlasType, atlasTypeToAssetType } from './atlasTypes'
export { buildCatalogMaps } from './catalogMaps'
export {
  APPEARANCE_CATALOG_FILE_TIMEOUT_MS,
  APPEARANCE_HOST_FILE_TIMEOUT_MS,
  buildAppearanceAssetHostJsonUrl,
  fetchAppearanceAssetJson,
  withAppearanceAssetHostCacheBust,
} from './download'
export { fileKeyFromAssetUrl } from './fileKeys'
export { ensureAppearanceAssetCatalog } from './loading'
export {
  findAppearanceAssetByFileKey,
  findAppearanceAtlasByHeightLightId,
  getAppearanceAssetById,
  getAppearanceAtlasById,
  resolveAppearanceAssetFileKey,
  resolveAppearanceAssetFileName,
  resolveAppearanceMeta,
  resolvePetAssetIdFromAppearanceId,
  type AppearanceHints,
} from './lookups'
export {
  appearanceAssetCatalog,
  appearanceAtlasCatalog,
  getLoadedAppearanceAssetJsonTs,
  getLoadedAppearanceAssetsHost,
  resetAppearanceCatalogForTests,
} from './state'
export type { AppearanceAssetMeta, AppearanceAssetType, AppearanceAtlasMeta, AppearanceAtlasType, AppearanceLayer } from './types'
export { CATALOG_WAIT_DEFAULT_MS, waitForAppearanceAssetCatalog } from './waiting'
