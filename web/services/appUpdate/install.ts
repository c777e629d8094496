// Downloading and installing an update with its progress, after the page
// has prepared the program's exit. A failed attempt closes what it
// downloaded; the retry checks the release anew.

import { calcDownloadPercent } from './rules'
import { checkForAppUpdate } from './check'
import { takeUpdate } from './handles'
import type { AppUpdateState, InstallProgress, UpdateCheckResult, UpdateHandle } from './state'

/** An install session's id: a UUID where the page has them, else the time and a counter. */
export function newSessionId(flow: AppUpdateState): string {
  const uuid = flow.deps.randomUuid()
  if (uuid) return uuid
  flow.sessionSequence += 1
  return `${flow.deps.now()}-${flow.sessionSequence}`
}

function failureOfCheck(flow: AppUpdateState, result: UpdateCheckResult): string {
  const deps = flow.deps
  if (result.kind === 'none') return deps.translate('setting_version_latest', { version: result.currentVersion })
  if (result.kind === 'disabled') return deps.translate('setting_version_disabled')
  if (result.kind === 'error') return result.message || deps.translate('setting_version_check_failed')
  return ''
}

export async function downloadAndInstallAppUpdate(
  flow: AppUpdateState,
  handle?: UpdateHandle | null,
  onProgress: (progress: InstallProgress) => void = () => {},
  sessionId: string = newSessionId(flow),
): Promise<void> {
  let update = handle ?? flow.cachedUpdate
  if (!update) {
    // The user asked for the install: a check that fails is reported as the failure it is.
    const result = await checkForAppUpdate(flow, { interactive: true })
    if (result.kind !== 'available') throw new Error(failureOfCheck(flow, result))
    update = result.update
  }
  const attempt = takeUpdate(flow, update)
  try {
    await downloadThenInstall(flow, attempt, onProgress, sessionId)
  } catch (error) {
    // What a failed attempt downloaded goes with it; a retry checks the release anew.
    await attempt.close()
    throw error
  }
}

async function downloadThenInstall(
  flow: AppUpdateState,
  update: UpdateHandle,
  onProgress: (progress: InstallProgress) => void,
  sessionId: string,
): Promise<void> {
  onProgress({ sessionId, phase: 'downloading', percent: 0 })
  let total: number | null = null
  let received = 0
  await update.download((event) => {
    if (event.event === 'Started') {
      total = event.data.contentLength
      received = 0
      onProgress({ sessionId, phase: 'downloading', percent: calcDownloadPercent(0, total) })
    } else if (event.event === 'Progress') {
      received += event.data.chunkLength
      onProgress({ sessionId, phase: 'downloading', percent: calcDownloadPercent(received, total) })
    } else {
      onProgress({ sessionId, phase: 'installing', percent: null })
    }
  })
  await flow.deps.prepareForExit()
  await update.install()
}
