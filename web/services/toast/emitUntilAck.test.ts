import { describe, expect, it } from 'vitest'
import { createBridge } from '../../shell/bridge'
import { emitUntilAck } from './emitUntilAck'
import { openWindow, run, sends, toastWorldPerTest } from './toastWorld.fake'

const w = toastWorldPerTest()

const payload = { message: 'Hi', delay: 2500, token: 'tok' }

describe('sending until acknowledged', () => {
  it('repeats every 40 ms until the toast’s own token is acknowledged, then stops and stops listening', async () => {
    const main = openWindow(w, 'main', false)
    const panel = createBridge(w.bus.window('panel'))
    let heard = 0
    await panel.listen('plim-toast', () => {
      heard += 1
      // Another toast's acknowledgement first: it does not end this one.
      if (heard === 1) void panel.emit('plim-toast-ack', { token: 'other' })
      if (heard === 3) void panel.emit('plim-toast-ack', { token: 'tok' })
    })
    const sent = emitUntilAck(main.relay, 'plim-toast', payload, 400)
    await run(w, 100)
    expect(await sent).toBe(true)
    expect(heard).toBe(3)
    await run(w, 400)
    expect(sends(w, 'plim-toast')).toHaveLength(3)
    expect(w.bus.listenerCount('main', 'plim-toast-ack')).toBe(0)
  })

  it('unanswered, it ends false at the timeout, having sent about once each 40 ms', async () => {
    const main = openWindow(w, 'main', false)
    const sent = emitUntilAck(main.relay, 'plim-toast', payload, 200)
    await run(w, 200)
    expect(await sent).toBe(false)
    const count = sends(w, 'plim-toast').length
    expect(count).toBeGreaterThanOrEqual(4)
    expect(count).toBeLessThanOrEqual(6)
    await run(w, 200)
    expect(sends(w, 'plim-toast')).toHaveLength(count)
    expect(w.bus.listenerCount('main', 'plim-toast-ack')).toBe(0)
  })

  it('a refused send ends it at once, false', async () => {
    w.bus.setPermission((label, command) => !(label === 'main' && command === 'plugin:event|emit'))
    const main = openWindow(w, 'main', false)
    let ended: boolean | null = null
    void emitUntilAck(main.relay, 'plim-toast', payload, 2000).then((acknowledged) => (ended = acknowledged))
    await run(w, 40)
    expect(ended).toBe(false)
    expect(w.bus.listenerCount('main', 'plim-toast-ack')).toBe(0)
  })
})
