// The forced update as the pages see it: this window's flow over the bridge
// (the check, the notes, the silent schedule, the install and its relay to
// the window `main`), the flow itself for other hosts, and the version rules.

export {
  bindMainWindowAppUpdateInstaller,
  buildAppUpdateAvailableDetail,
  checkForAppUpdate,
  downloadAndInstallAppUpdate,
  fetchUpdaterManifest,
  formatUpdateNotes,
  isAppUpdaterEnabled,
  notifyAppUpdateAvailable,
  requestAppUpdateInstall,
  resolveLocalizedUpdateNotes,
  resolveUpdaterLatestJsonUrl,
  runSilentAppUpdateCheck,
  scheduleSilentAppUpdateCheck,
  setUpdaterAssetsHost,
  stopSilentAppUpdateCheck,
} from './pageFlow'
export {
  APP_UPDATE_INSTALL_FAILED_EVENT,
  APP_UPDATE_INSTALL_PROGRESS_EVENT,
  APP_UPDATE_INSTALL_REQUEST_EVENT,
  INSTALL_RELAY_LIMIT_MS,
  SILENT_CHECK_INTERVAL_MS,
  UPDATER_LATEST_HOST_FILE_NAME,
  UPDATE_FETCH_MAX_BYTES,
  UPDATE_FETCH_TIMEOUT_MS,
  createAppUpdateFlow,
  type AppUpdateAvailableDetail,
  type AppUpdateDeps,
  type AppUpdateFlow,
  type DownloadEvent,
  type InstallProgress,
  type UpdateCheckResult,
  type UpdateHandle,
  type UpdateMetadata,
} from './flow'
export { compareSemver, resolveDownloadPageUrl, type DownloadHosts } from './rules'
