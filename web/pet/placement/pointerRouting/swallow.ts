// Holding the mouse for the page during a gesture (`set_main_swallow_mouse`).
// A failure alerts each time and writes one line a minute.

import { pointerCommands } from '../../../shell/commands/mainWindow'
import { diagnosticErrorCode } from '../../../services/diagnosticLog'
import type { PointerRouting } from './routing'

export const SWALLOW_FAILURE_INTERVAL_MS = 60_000

export async function setSwallowMouse(routing: PointerRouting, enabled: boolean): Promise<void> {
  try {
    await pointerCommands.setMainSwallowMouse({ enabled }, routing.bridge)
  } catch (error) {
    console.warn('[main] set_main_swallow_mouse failed', error)
    routing.reportAlert('desktop:passthrough_sync_failed')
    if (routing.now() - routing.lastSwallowLine >= SWALLOW_FAILURE_INTERVAL_MS) {
      routing.lastSwallowLine = routing.now()
      void routing.logDiagnostic(
        'DESKTOP',
        'operation_failed',
        { operation: 'swallow_mouse', enabled, reason_code: diagnosticErrorCode(error) },
        'warn',
      )
    }
  }
}
