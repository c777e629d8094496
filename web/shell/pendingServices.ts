// Operations the shell calls whose own modules are not written yet: the
// update installer. Each does the least
// the shell needs so that every window starts; the owning modules replace
// these one by one. The others are re-exported from their modules.

export { loadRemoteDictionary } from './remoteDictionary'
export { syncNativeMenuLocale } from './nativeMenu'
export { installCrossWindowToast } from './toast'
export { applyPetScale, applyWindowOpacity, clampPetScale, loadDesktopPlimSettings } from './desktopSettings'
export { openMaintenanceNotice } from './maintenanceNotice'
export { initPageAnalytics } from './pageAnalytics'
export { bindForceUpdateLock } from './forceUpdateLock'

/** In the window `main`, runs update installs requested by other windows; returns the unbind function. */
export function bindMainWindowAppUpdateInstaller(): () => void {
  return () => {}
}
