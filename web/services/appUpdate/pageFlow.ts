// The update flow of this window, over the native bridge, the page's
// translations and its network state. The operations are those of
// createAppUpdateFlow; the window `main` also serves the other windows' installs.

import { watch } from 'vue'
import { flushTrackBeforeCriticalExit, reportAppUpdateComplete } from '../../analytics/tracking'
import { createChannel, currentWindowLabel, emit, getBridge, isNativeRuntime, listen } from '../../shell/bridge'
import { getRawMessage, i18n } from '../../shell/i18n'
import { prepareProgramExit } from '../../shell/quitApp'
import { reportAlert } from '../alertReport'
import { isLocalRoleAssetsHost } from '../appearanceAssets'
import { createAppUpdateFlow } from './flow'
import { diagnosticErrorCode, logDiagnostic } from '../diagnosticLog'
import { networkSnapshot } from '../networkMonitor'

/** The build's updater switch: "false" or "0" in any case turns the updater off. */
const UPDATER_FLAG = 'true'

export function isAppUpdaterEnabled(): boolean {
  const flag = UPDATER_FLAG.toLowerCase()
  return isNativeRuntime() && flag !== 'false' && flag !== '0'
}

function emptyNotesText(locale: string): string {
  const code = locale.toLowerCase()
  const known = (i18n.global.availableLocales as string[]).includes(code)
  return getRawMessage('update_notes_empty', known ? code : i18n.global.locale.value) || i18n.global.t('update_notes_empty')
}

const flow = createAppUpdateFlow({
  enabled: isAppUpdaterEnabled,
  windowLabel: () => {
    try {
      return currentWindowLabel()
    } catch {
      return ''
    }
  },
  invoke: (command, args) => getBridge().invoke(command, args),
  channel: (onMessage) => createChannel(onMessage),
  listen: (event, handler) => listen(event, (e) => handler(e.payload as never)),
  emit: (event, payload) => emit(event, payload),
  fetch: (url, init) => globalThis.fetch(url, init),
  now: () => Date.now(),
  setTimeout: (task, ms) => setTimeout(task, ms),
  clearTimeout: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
  setInterval: (task, ms) => setInterval(task, ms),
  clearInterval: (timer) => clearInterval(timer as ReturnType<typeof setInterval>),
  networkStatus: () => networkSnapshot.status,
  watchNetwork: (onChange) => watch(() => networkSnapshot.status, (status) => onChange(status)),
  locale: () => i18n.global.locale.value,
  translate: (key, values) => (values ? i18n.global.t(key, values) : i18n.global.t(key)),
  emptyNotesText,
  isIgnoredAssetsHost: isLocalRoleAssetsHost,
  logDiagnostic: (event, fields, level) => void logDiagnostic('UPDATE', event, fields as never, level),
  reasonCode: diagnosticErrorCode,
  reportAlert,
  // The installer ends the program: the completion leaves for the collector, then the pet window saves and closes its room.
  prepareForExit: async () => {
    await flushTrackBeforeCriticalExit(() => reportAppUpdateComplete())
    await prepareProgramExit()
  },
  randomUuid: () => (typeof crypto !== 'undefined' && 'randomUUID' in crypto ? crypto.randomUUID() : null),
})

export const {
  setUpdaterAssetsHost,
  resolveUpdaterLatestJsonUrl,
  fetchUpdaterManifest,
  checkForAppUpdate,
  resolveLocalizedUpdateNotes,
  formatUpdateNotes,
  buildAppUpdateAvailableDetail,
  notifyAppUpdateAvailable,
  runSilentAppUpdateCheck,
  scheduleSilentAppUpdateCheck,
  stopSilentAppUpdateCheck,
  downloadAndInstallAppUpdate,
  requestAppUpdateInstall,
} = flow

/** In the window `main`, runs the installs other windows request; returns the unbind function. */
export function bindMainWindowAppUpdateInstaller(): () => void {
  let unbind: (() => void) | null = null
  let unbound = false
  void flow.bindMainWindowAppUpdateInstaller().then((stop) => {
    if (unbound) stop()
    else unbind = stop
  })
  return () => {
    unbound = true
    unbind?.()
  }
}
