// The pointer diagnostics on the pet page of an internal-testing build: the
// recorder made at mount, where the capacity experiment reads it
// (`window.__noluPointerDiagnostics`), until the page goes.

import { usePointerDiagnosticsRecorder, type PointerDiagnosticsRecorder } from './pointerDiagnosticsRecorder'

interface PageWindow {
  __noluPointerDiagnostics?: Pick<PointerDiagnosticsRecorder, 'snapshot' | 'reset'>
}

/** Puts a recorder in the slot and on the window; `own` holds the release for when the page goes. */
export function recordPagePointerDiagnostics(slot: { pointerRecorder: PointerDiagnosticsRecorder | null }, own: (release: () => void) => void): void {
  const target = window as unknown as PageWindow
  const recorder = usePointerDiagnosticsRecorder()
  slot.pointerRecorder = recorder
  target.__noluPointerDiagnostics = { snapshot: () => recorder.snapshot(), reset: () => recorder.reset() }
  own(() => {
    recorder.dispose()
    slot.pointerRecorder = null
    delete target.__noluPointerDiagnostics
  })
}
