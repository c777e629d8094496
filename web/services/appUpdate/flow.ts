// The page side of the forced update, one instance per window: finds a newer
// release through the manifest the assets host names, announces it to the
// native side, runs the pet window's silent schedule, and downloads and
// installs in the window `main` (other windows relay their request to it).
// The steps beside this file are plain functions over one state record;
// this puts them together for the window.

import type { AppUpdateAvailableDetail, UpdateMetadata } from '../../shell/commands/update'
import { compareSemver } from './rules'
import { buildAppUpdateAvailableDetail, formatUpdateNotes, notifyAppUpdateAvailable, resolveLocalizedUpdateNotes } from './announce'
import { checkForAppUpdate } from './check'
import { hasCachedUpdate } from './handles'
import { downloadAndInstallAppUpdate } from './install'
import { fetchUpdaterManifest, resolveUpdaterLatestJsonUrl } from './manifest'
import { bindMainWindowAppUpdateInstaller, requestAppUpdateInstall } from './relay'
import { runSilentAppUpdateCheck, scheduleSilentAppUpdateCheck, setUpdaterAssetsHost, stopSilentAppUpdateCheck } from './silent'
import { createAppUpdateState, type AppUpdateDeps, type InstallProgress, type UpdateHandle } from './state'

export type { AppUpdateAvailableDetail, UpdateMetadata }
export type { AppUpdateDeps, DownloadEvent, InstallProgress, UpdateCheckResult, UpdateHandle } from './state'
export { UPDATER_LATEST_HOST_FILE_NAME, UPDATE_FETCH_MAX_BYTES, UPDATE_FETCH_TIMEOUT_MS } from './manifest'
export { SILENT_CHECK_INTERVAL_MS } from './silent'
export {
  APP_UPDATE_INSTALL_FAILED_EVENT,
  APP_UPDATE_INSTALL_PROGRESS_EVENT,
  APP_UPDATE_INSTALL_REQUEST_EVENT,
  INSTALL_RELAY_LIMIT_MS,
} from './relay'

export function createAppUpdateFlow(deps: AppUpdateDeps) {
  const flow = createAppUpdateState(deps)
  return {
    setUpdaterAssetsHost: (host: string, options?: { triggerSilentCheck?: boolean }) => setUpdaterAssetsHost(flow, host, options),
    resolveUpdaterLatestJsonUrl: () => resolveUpdaterLatestJsonUrl(flow),
    fetchUpdaterManifest: () => fetchUpdaterManifest(flow),
    checkForAppUpdate: (options?: { interactive?: boolean }) => checkForAppUpdate(flow, options),
    resolveLocalizedUpdateNotes: (notes: unknown, locale?: string) => resolveLocalizedUpdateNotes(flow, notes, locale),
    formatUpdateNotes: (update: UpdateMetadata) => formatUpdateNotes(flow, update),
    buildAppUpdateAvailableDetail: (input: Parameters<typeof buildAppUpdateAvailableDetail>[1]) => buildAppUpdateAvailableDetail(flow, input),
    notifyAppUpdateAvailable: (detail: AppUpdateAvailableDetail) => notifyAppUpdateAvailable(flow, detail),
    runSilentAppUpdateCheck: () => runSilentAppUpdateCheck(flow),
    /** Started inside a component, the schedule stops with it. */
    scheduleSilentAppUpdateCheck: (firstDelayMs?: number) => scheduleSilentAppUpdateCheck(flow, firstDelayMs),
    stopSilentAppUpdateCheck: () => stopSilentAppUpdateCheck(flow),
    downloadAndInstallAppUpdate: (handle?: UpdateHandle | null, onProgress?: (progress: InstallProgress) => void, sessionId?: string) =>
      downloadAndInstallAppUpdate(flow, handle, onProgress, sessionId),
    requestAppUpdateInstall: (onProgress?: (progress: InstallProgress) => void) => requestAppUpdateInstall(flow, onProgress),
    bindMainWindowAppUpdateInstaller: () => bindMainWindowAppUpdateInstaller(flow),
    compareSemver,
    hasCachedUpdate: () => hasCachedUpdate(flow),
  }
}

export type AppUpdateFlow = ReturnType<typeof createAppUpdateFlow>
