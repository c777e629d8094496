// Announcing a newer release: the notes in the user's language, the detail
// the update window shows (installer address, manual-download rule), and
// the window opened on the native side.

import { updateCommands, type AppUpdateAvailableDetail, type UpdateMetadata } from '../../shell/commands/update'
import { resolveInstallerUrl, resolveNotesForLocale, resolveRequiresManualDownload } from './rules'
import { fetchUpdaterManifest } from './manifest'
import type { AppUpdateState } from './state'

export function resolveLocalizedUpdateNotes(flow: AppUpdateState, notes: unknown, locale: string = flow.deps.locale()): string {
  return resolveNotesForLocale(notes, locale, flow.deps.emptyNotesText(locale))
}

/** The manifest's notes when the check carried them, else the release body. */
export function formatUpdateNotes(flow: AppUpdateState, update: UpdateMetadata): string {
  const raw = update.rawJson as Record<string, unknown> | null
  const notes = raw && typeof raw === 'object' && raw.notes !== undefined && raw.notes !== null ? raw.notes : update.body
  return resolveLocalizedUpdateNotes(flow, notes)
}

export async function buildAppUpdateAvailableDetail(
  flow: AppUpdateState,
  input: {
    currentVersion: string
    newVersion: string
    notes: unknown
    notesByLocale?: Record<string, string>
    update?: UpdateMetadata
  },
): Promise<AppUpdateAvailableDetail> {
  const raw = input.update?.rawJson
  const manifest =
    raw && typeof raw === 'object' && !Array.isArray(raw) ? (raw as Record<string, unknown>) : await fetchUpdaterManifest(flow)
  const manifestNotes = (manifest as Record<string, unknown> | null)?.notes
  const byLocale =
    input.notesByLocale ??
    (manifestNotes && typeof manifestNotes === 'object' && !Array.isArray(manifestNotes)
      ? (manifestNotes as Record<string, string>)
      : undefined)
  const detail: AppUpdateAvailableDetail = {
    currentVersion: input.currentVersion,
    newVersion: input.newVersion,
    notes: resolveLocalizedUpdateNotes(flow, byLocale ?? manifestNotes ?? input.notes),
    installerUrl: resolveInstallerUrl(manifest),
    requiresManualDownload: resolveRequiresManualDownload(input.currentVersion, manifest),
  }
  if (byLocale) detail.notesByLocale = byLocale
  return detail
}

export async function notifyAppUpdateAvailable(flow: AppUpdateState, detail: AppUpdateAvailableDetail): Promise<void> {
  try {
    await updateCommands.openUpdateWindow({ detail }, flow.deps)
  } catch (error) {
    flow.deps.logDiagnostic('window_open_failed', { version: detail.newVersion, reason_code: flow.deps.reasonCode(error) }, 'error')
    throw error
  }
}
