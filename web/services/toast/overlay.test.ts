import { describe, expect, it, vi } from 'vitest'
import { showToast } from './deliver'
import { openWindow, run, sends, toastWorldPerTest } from './toastWorld.fake'

const w = toastWorldPerTest()

describe('a silent toast window', () => {
  it('gets a second round (show, ping, wait, send) and then the failure is counted', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    w.visible = {}
    const main = openWindow(w, 'main')
    await run(w)
    showToast(main.relay, 'Lost')
    // 400 ms to the local hosts, then per round: up to 2000 ms readiness and 2000 ms delivery.
    await run(w, 400 + 4000 - 20)
    expect(w.bus.callsTo('show_toast_overlay')).toHaveLength(1)
    expect(main.alerts).toEqual([])
    await run(w, 40)
    expect(w.bus.callsTo('show_toast_overlay')).toHaveLength(2)
    await run(w, 4000)
    expect(main.alerts).toEqual(['toast:delivery_failed'])
    expect(warn).toHaveBeenCalledWith('[toast] overlay deliver failed', 'Lost')
    expect(sends(w, 'plim-toast-ping').length).toBeGreaterThanOrEqual(2)
    expect(main.relay.overlayReady).toBe(false)
  })

  it('a failing show_toast_overlay is counted and delivery goes on', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    w.bus.handle('show_toast_overlay', (_args, label) => {
      if (label === 'main') throw 'no toast window'
      return null
    })
    const main = openWindow(w, 'main')
    const toast = openWindow(w, 'toast')
    await run(w)
    showToast(main.relay, 'Still shown')
    await run(w, 1000)
    expect(toast.shown).toEqual([['Still shown', 2500]])
    expect(main.alerts).toEqual(['toast:delivery_failed'])
  })

  it('a toast window that starts late is found by the ping', async () => {
    const main = openWindow(w, 'main')
    await run(w)
    showToast(main.relay, 'Late')
    await run(w, 600)
    const toast = openWindow(w, 'toast')
    await run(w, 1000)
    expect(toast.shown).toEqual([['Late', 2500]])
    expect(main.alerts).toEqual([])
  })
})
