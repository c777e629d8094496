import { describe, expect, it } from 'vitest'
import { openWindow, run, toastWorldPerTest } from './toastWorld.fake'
import { installCrossWindowToast } from './install'

const w = toastWorldPerTest()

describe('installing', () => {
  it('removing the relay takes its listeners away', async () => {
    const toast = openWindow(w, 'toast', false)
    const remove = installCrossWindowToast(toast.relay)
    await run(w)
    expect(w.bus.listenerCount('toast', 'plim-toast-overlay')).toBe(1)
    remove()
    expect(w.bus.listenerCount('toast', 'plim-toast-overlay')).toBe(0)
    expect(w.bus.listenerCount('toast', 'plim-toast-ping')).toBe(0)
  })
})
