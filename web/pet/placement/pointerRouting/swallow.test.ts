import { describe, expect, it, vi } from 'vitest'
import { fakePointerPage } from './pointerPage.fake'
import { setSwallowMouse, SWALLOW_FAILURE_INTERVAL_MS } from './swallow'

describe('holding the mouse', () => {
  it('asks the native side to hold or let go', async () => {
    const { routing, sent } = fakePointerPage()
    await setSwallowMouse(routing, true)
    await setSwallowMouse(routing, false)
    expect(sent('set_main_swallow_mouse')).toEqual([{ enabled: true }, { enabled: false }])
  })

  it('a failure alerts each time and writes a line a minute', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const { routing, answers, clock, reportAlert, logDiagnostic } = fakePointerPage()
    answers.set_main_swallow_mouse = () => {
      throw new Error('no overlay')
    }
    await setSwallowMouse(routing, true)
    await setSwallowMouse(routing, false)
    expect(reportAlert.mock.calls).toEqual([['desktop:passthrough_sync_failed'], ['desktop:passthrough_sync_failed']])
    expect(logDiagnostic.mock.calls).toEqual([['DESKTOP', 'operation_failed', { operation: 'swallow_mouse', enabled: true, reason_code: 'unknown' }, 'warn']])
    clock.now = SWALLOW_FAILURE_INTERVAL_MS
    await setSwallowMouse(routing, false)
    expect(logDiagnostic).toHaveBeenCalledTimes(2)
  })
})
