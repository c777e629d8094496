// Operations the shell calls, re-exported from their modules.

export { loadRemoteDictionary } from './remoteDictionary'
export { syncNativeMenuLocale } from './nativeMenu'
export { installCrossWindowToast } from './toast'
export { applyPetScale, applyWindowOpacity, clampPetScale, loadDesktopPlimSettings } from './desktopSettings'
export { openMaintenanceNotice } from './maintenanceNotice'
export { initPageAnalytics } from './pageAnalytics'
export { bindForceUpdateLock } from './forceUpdateLock'
export { bindMainWindowAppUpdateInstaller } from '../services/appUpdate'
