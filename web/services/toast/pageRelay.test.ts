import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createBridge } from '../../shell/bridge'
import { createFakeBus, type FakeBus } from '../../shell/bus.fake'
import { createToastRelay, type ToastRelay } from './pageRelay'
import { showToast as serviceToast } from './presenter'

let bus: FakeBus

function openWindow(label: string): { relay: ToastRelay; shown: Array<[string, number]> } {
  const bridge = createBridge(bus.window(label))
  const shown: Array<[string, number]> = []
  const relay = createToastRelay({ bridge: () => bridge, present: (message, duration) => void shown.push([message, duration]) })
  relay.installCrossWindowToast()
  return { relay, shown }
}

async function run(ms = 0) {
  await bus.idle()
  if (ms > 0) await vi.advanceTimersByTimeAsync(ms)
  await bus.idle()
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  bus = createFakeBus()
  bus.handle('plugin:window|is_visible', (_args, label) => label === 'panel')
  bus.handle('show_toast_overlay', () => null)
  bus.handle('set_toast_overlay_drawn', () => null)
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('the relay a window gets', () => {
  it('relays a toast to the visible panel and reads the toast window’s readiness', async () => {
    const main = openWindow('main')
    const panel = openWindow('panel')
    const toast = openWindow('toast')
    await run()
    expect(main.relay.overlayReady).toBe(true)
    expect(await main.relay.waitForToastOverlayReady(10)).toBe(true)
    main.relay.showToast('Saved', 1500)
    main.relay.showPetToast('Game mode on', document.body, 900)
    await run(100)
    expect(panel.shown).toEqual([['Saved', 1500]])
    expect(main.shown).toEqual([['Game mode on', 900]])
    toast.relay.handleToastPayload({ message: 'Direct', delay: 700, token: 'd1' })
    toast.relay.handleToastPayload({ message: 'Direct', delay: 700, token: 'd1' })
    await run()
    expect(toast.shown).toEqual([['Direct', 700]])
    expect(await main.relay.emitUntilAck('plim-toast-overlay', { message: 'Again', delay: 600, token: 'd2' }, 400)).toBe(true)
    expect(toast.shown.at(-1)).toEqual(['Again', 600])
  })

  it('takes the services’ toasts: in a plain browser they show in this window', async () => {
    serviceToast('Copied', 1000)
    expect(document.querySelector('.toast-text')?.textContent).toBe('Copied')
    await vi.advanceTimersByTimeAsync(1000)
    expect(document.querySelector('#my-toast')).toBeNull()
  })
})
