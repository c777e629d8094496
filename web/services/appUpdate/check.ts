// Asking the native side whether the manifest offers a newer release. A
// silent check that fails counts as "nothing newer"; one the user asked for
// reports its failure.

import { updateCommands } from '../../shell/commands/update'
import { keepUpdate, wrapUpdate } from './handles'
import { resolveUpdaterLatestJsonUrl } from './manifest'
import { messageOf, type AppUpdateState, type UpdateCheckResult } from './state'

export async function checkForAppUpdate(flow: AppUpdateState, options: { interactive?: boolean } = {}): Promise<UpdateCheckResult> {
  const deps = flow.deps
  if (!deps.enabled()) return { kind: 'disabled' }
  const interactive = options.interactive === true
  try {
    const currentVersion = await deps.invoke<string>('plugin:app|version')
    const endpoint = await resolveUpdaterLatestJsonUrl(flow)
    if (endpoint === null) {
      keepUpdate(flow, null)
      return interactive ? { kind: 'error', message: deps.translate('update_source_not_ready') } : { kind: 'none', currentVersion }
    }
    const metadata = await updateCommands.checkAppUpdate({ endpoint }, deps)
    if (metadata === null) {
      keepUpdate(flow, null)
      return { kind: 'none', currentVersion }
    }
    const update = wrapUpdate(flow, metadata)
    keepUpdate(flow, update)
    return { kind: 'available', currentVersion, update }
  } catch (error) {
    keepUpdate(flow, null)
    deps.logDiagnostic(
      'check_failed',
      { stage: 'check', reason_code: deps.reasonCode(error), fallback: interactive ? 'report_error' : 'treat_as_latest' },
      'warn',
    )
    if (interactive) return { kind: 'error', message: messageOf(error) }
    try {
      return { kind: 'none', currentVersion: await deps.invoke<string>('plugin:app|version') }
    } catch {
      return { kind: 'error', message: messageOf(error) }
    }
  }
}
