import { describe, expect, it, vi } from 'vitest'
import { createBridge } from '../../shell/bridge'
import { createFakeBus } from '../../shell/bus.fake'
import { installFakeDesktop, type FakeMonitorSpec } from '../../shell/busDesktop.fake'
import {
  answerMainMonitorSwitchLayout,
  answerMainMonitorSwitchPrepare,
  listenMainMonitorSwitchLayout,
  listenMainMonitorSwitchPrepare,
  readLayoutRequest,
  readPrepareRequest,
  switchDisplayMonitor,
} from './displaySwitch'

// Time runs 20 times faster than the wall clock, so the waits stay real but short.
const SPEED = 20
const fastTime = { now: () => performance.now() * SPEED, sleep: (ms: number) => new Promise<void>((r) => setTimeout(r, ms / SPEED)) }

function desktop(monitors: FakeMonitorSpec[], options: { petAnswers?: boolean; busy?: boolean; answerId?: (id: string) => string } = {}) {
  const bus = createFakeBus()
  const first = monitors.find((m) => m.primary) ?? monitors[0]!
  const fake = installFakeDesktop(bus, { monitors, windows: [{ label: 'main', x: first.x, y: first.y, width: first.width, height: first.height }, { label: 'panel', x: first.x + 10, y: 10, width: 1100, height: 760 }] })
  const switcher = createBridge(bus.window('panel'))
  const pet = createBridge(bus.window('main'))
  const logs: Array<{ event: string; fields: Record<string, unknown>; level?: string }> = []
  bus.handle('set_main_window_monitor_bounds', (args) => {
    if (options.busy) throw '显示器切换进行中'
    const { x, y, width, height } = args.payload as Record<string, number>
    Object.assign(fake.windows.get('main')!.outer, { x, y, width, height })
    return null
  })
  bus.handle('sync_aux_windows_to_main_monitor', () => null)
  bus.handle('finish_main_window_monitor_switch', () => null)
  if (options.petAnswers) {
    const id = options.answerId ?? ((x: string) => x)
    void listenMainMonitorSwitchPrepare((r) => void answerMainMonitorSwitchPrepare(id(r.requestId), pet), pet)
    void listenMainMonitorSwitchLayout((r) => void answerMainMonitorSwitchLayout(id(r.requestId), pet), pet)
  }
  const run = () =>
    switchDisplayMonitor({
      bridge: switcher,
      ...fastTime,
      random: Math.random,
      reportAlert: vi.fn(),
      logDiagnostic: (_area, event, fields, level) => void logs.push({ event, fields, level }),
    })
  const at = () => fake.monitorOf('main')?.name
  return { bus, fake, logs, run, at }
}

const M = (name: string, x: number, primary = false): FakeMonitorSpec => ({ name, x, y: 0, width: 1920, height: 1080, scaleFactor: 1, primary })

describe('switchDisplayMonitor', () => {
  it('with one monitor sends nothing and says why', async () => {
    const d = desktop([M('only', 0, true)])
    expect(await d.run()).toBe(false)
    expect(d.logs).toEqual([{ event: 'switch_skipped', fields: expect.objectContaining({ reason: 'no_alternative_display', count: 1 }), level: 'warn' }])
    expect(d.bus.callsTo('plugin:event|emit')).toEqual([])
  })

  it('cycles three monitors primary first and confirms each stage with an answering pet page', async () => {
    const d = desktop([M('first', 0), M('primary', 1920, true), M('third', 3840)], { petAnswers: true })
    const visited: Array<string | null | undefined> = []
    for (let i = 0; i < 3; i += 1) {
      expect(await d.run()).toBe(true)
      visited.push(d.at())
    }
    expect(visited).toEqual(['third', 'first', 'primary'])
    const complete = d.logs.filter((l) => l.event === 'switch_complete')
    expect(complete.map((l) => l.fields.status)).toEqual(['ok', 'ok', 'ok'])
    expect(d.bus.callsTo('finish_main_window_monitor_switch')).toHaveLength(3)
    const notified = d.bus.callsTo('plugin:event|emit').filter((c) => c.args.event === 'plim-display-switched')
    expect(notified[0]?.args.payload).toEqual({ fromFingerprint: '1920,0,1920,1080', toFingerprint: '3840,0,1920,1080' })
  })

  it.each([
    ['a silent pet page', undefined],
    ['answers with a foreign request id', (id: string) => `${id}-other`],
  ])('goes on past %s and reports the switch as partial', async (_name, answerId) => {
    const d = desktop([M('a', 0, true), M('b', 1920)], { petAnswers: answerId !== undefined, answerId })
    expect(await d.run()).toBe(true)
    expect(d.at()).toBe('b')
    const warnings = d.logs.filter((l) => l.event === 'switch_warning').map((l) => l.fields.stage)
    expect(warnings).toEqual(['prepare', 'layout'])
    expect(d.logs.at(-1)).toMatchObject({ event: 'switch_complete', fields: { status: 'unconfirmed_or_partial', prepare_confirmed: false }, level: 'warn' })
  })

  it('a busy refusal of the move ends with false and never finishes a switch it did not start', async () => {
    const d = desktop([M('a', 0, true), M('b', 1920)], { busy: true })
    expect(await d.run()).toBe(false)
    expect(d.bus.callsTo('finish_main_window_monitor_switch')).toEqual([])
    expect(d.logs.at(-1)).toMatchObject({ event: 'switch_failed', fields: { stage: 'move_window' } })
  })

  it('a second call during a switch joins it', async () => {
    const d = desktop([M('a', 0, true), M('b', 1920)], { petAnswers: true })
    const [one, two] = [d.run(), d.run()]
    expect(one).toBe(two)
    await one
    expect(d.bus.callsTo('set_main_window_monitor_bounds')).toHaveLength(1)
  })
})

describe('switch request listeners', () => {
  it.each([
    [{ requestId: '', targetFingerprint: '0,0,1,1', sourceFingerprint: null }, null],
    [{ requestId: 'r', targetFingerprint: 5, sourceFingerprint: null }, null],
    [{ requestId: 'r', targetFingerprint: 't', sourceFingerprint: 3 }, null],
    [{ requestId: 'r', targetFingerprint: 't', sourceFingerprint: null }, { requestId: 'r', targetFingerprint: 't', sourceFingerprint: null }],
  ])('prepare %j', (raw, expected) => {
    expect(readPrepareRequest(raw)).toEqual(expected)
  })

  it.each([
    [{ requestId: 'r', targetFingerprint: 't', targetWidth: '1920', targetHeight: 1080 }, { requestId: 'r', targetFingerprint: 't', targetWidth: 1920, targetHeight: 1080 }],
    [{ requestId: 'r', targetFingerprint: 't', targetWidth: 'wide', targetHeight: 1080 }, null],
  ])('layout %j', (raw, expected) => {
    expect(readLayoutRequest(raw)).toEqual(expected)
  })
})
