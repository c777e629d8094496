import { describe, expect, it } from 'vitest'
import { effectScope } from 'vue'
import { useScopedListeners } from '../../shell/scopedListeners'
import { recordPagePointerDiagnostics } from './pagePointerDiagnostics'
import type { PointerDiagnosticsRecorder } from './pointerDiagnosticsRecorder'

type Reader = Pick<PointerDiagnosticsRecorder, 'snapshot' | 'reset'>
const reader = () => (window as unknown as { __noluPointerDiagnostics?: Reader }).__noluPointerDiagnostics

describe('the page pointer diagnostics', () => {
  it('reads the slot recorder from the window until the scope ends', () => {
    const scope = effectScope()
    const slot: { pointerRecorder: PointerDiagnosticsRecorder | null } = { pointerRecorder: null }
    scope.run(() => recordPagePointerDiagnostics(slot, useScopedListeners().own))
    slot.pointerRecorder!.recordRgnSync(3, 4, 2, true, 1, 1)
    expect(reader()!.snapshot().rgnSyncCount).toBe(1)
    reader()!.reset()
    expect(reader()!.snapshot().rgnSyncCount).toBe(0)

    scope.stop()
    expect(slot.pointerRecorder).toBeNull()
    expect(reader()).toBeUndefined()
    expect('__noluPointerDiagnostics' in window).toBe(false)
  })
})
