import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { createBridge } from '../shell/bridge'
import { createFakeBus, type FakeBus } from '../shell/fakeBus'
import { createToastRelay, presentLocal, type ToastRelay } from './toast'
import { PET_TOAST_GEOMETRY_EVENT } from './toastView'

let bus: FakeBus
let visible: Record<string, boolean | 'fail'>

interface Win {
  relay: ToastRelay
  shown: Array<[string, number]>
  alerts: string[]
}

function openWindow(label: string, install = true): Win {
  const bridge = createBridge(bus.window(label))
  const shown: Array<[string, number]> = []
  const alerts: string[] = []
  const relay = createToastRelay({
    bridge: () => bridge,
    present: (message, duration) => void shown.push([message, duration]),
    reportAlert: (key) => void alerts.push(key),
    now: () => Date.now(),
  })
  if (install) relay.installCrossWindowToast()
  return { relay, shown, alerts }
}

async function run(ms = 0) {
  await bus.idle()
  if (ms > 0) await vi.advanceTimersByTimeAsync(ms)
  await bus.idle()
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  bus = createFakeBus()
  visible = {}
  bus.handle('plugin:window|is_visible', (args, label) => {
    const state = visible[String(args.label ?? label)] ?? false
    if (state === 'fail') throw 'window gone'
    return state
  })
  bus.handle('show_toast_overlay', () => null)
  bus.handle('set_toast_overlay_drawn', () => null)
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

const sends = (event: string) => bus.callsTo('plugin:event|emit').filter((c) => c.args.event === event)

describe('routing', () => {
  it('a toast from the pet window shows in the visible panel, not in the toast window', async () => {
    visible = { panel: true, toast: true }
    const main = openWindow('main')
    const panel = openWindow('panel')
    const toast = openWindow('toast')
    await run()
    main.relay.showToast('Saved', 2500)
    await run(100)
    expect(panel.shown).toEqual([['Saved', 2500]])
    expect(toast.shown).toEqual([])
    expect(main.shown).toEqual([])
    expect(bus.callsTo('show_toast_overlay').filter((c) => c.label !== 'toast')).toEqual([])
  })

  it('with no visible host, the toast window shows it once however often it is sent', async () => {
    visible = { panel: false, login: false, toast: true }
    const main = openWindow('main')
    openWindow('panel')
    openWindow('login')
    const toast = openWindow('toast')
    await run()
    expect(main.relay.overlayReady).toBe(true)
    main.relay.showToast('No chests are currently available. [70004]')
    await run(1000)
    expect(toast.shown).toEqual([['No chests are currently available. [70004]', 2500]])
    expect(sends('plim-toast').length).toBeGreaterThan(5)
    expect(bus.callsTo('show_toast_overlay').map((c) => c.label)).toEqual(['toast', 'main'])
    expect(main.alerts).toEqual([])
  })

  it('the toast window folds its page once it is shown and unfolds it for a relayed toast before showing it', async () => {
    visible = { panel: false, toast: true }
    const main = openWindow('main')
    const toast = openWindow('toast')
    await run()
    const drawn = () => bus.callsTo('set_toast_overlay_drawn').map((c) => [c.label, c.args.drawn])
    expect(drawn()).toEqual([['toast', false]])
    main.relay.showToast('Chest opened')
    await run(1000)
    expect(drawn()).toEqual([
      ['toast', false],
      ['toast', true],
    ])
    expect(toast.shown).toEqual([['Chest opened', 2500]])
    await run(2500 + 1000)
    expect(drawn()).toEqual([
      ['toast', false],
      ['toast', true],
      ['toast', false],
    ])
    expect(main.shown).toEqual([])
  })

  it('a toast asked for in a hidden panel is relayed like one from the pet window', async () => {
    visible = { panel: false }
    const panel = openWindow('panel')
    const toast = openWindow('toast')
    await run()
    panel.relay.showToast('Copied successfully.')
    await run(1000)
    expect(panel.shown).toEqual([])
    expect(toast.shown).toEqual([['Copied successfully.', 2500]])
  })

  it('a visible local host shows its own toast without the bus; a host whose visibility cannot be read counts as visible', async () => {
    visible = { login: true, update: 'fail' }
    const login = openWindow('login')
    const update = openWindow('update')
    await run()
    login.relay.showToast('Login failed.')
    update.relay.showToast('Retry')
    await run()
    expect(login.shown).toEqual([['Login failed.', 2500]])
    expect(update.shown).toEqual([['Retry', 2500]])
    expect(sends('plim-toast')).toEqual([])
  })

  it('two visible hosts both show a relayed toast; the sender stops at the first acknowledgement', async () => {
    visible = { panel: true, login: true }
    const main = openWindow('main')
    const panel = openWindow('panel')
    const login = openWindow('login')
    await run()
    main.relay.showToast('Hello')
    await run(400)
    expect(panel.shown).toHaveLength(1)
    expect(login.shown).toHaveLength(1)
    expect(sends('plim-toast')).toHaveLength(1)
  })

  it.each<[string, unknown]>([
    ['an empty text', ''],
    ['no message', undefined],
    ['null', null],
    ['blanks and line breaks', ' \n\t'],
    ['an escaped line break', '\\n'],
  ])('ignores a toast with %s: nothing shown, sent or counted', async (_case, message) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    visible = { panel: false, toast: true }
    const main = openWindow('main')
    const panel = openWindow('panel')
    const toast = openWindow('toast')
    await run()
    const before = bus.callsTo('plugin:event|emit').length
    main.relay.showToast(message)
    panel.relay.showToast(message)
    toast.relay.showToast(message)
    await run(10_000)
    expect([main.shown, panel.shown, toast.shown]).toEqual([[], [], []])
    expect(bus.callsTo('plugin:event|emit').length).toBe(before)
    expect([...main.alerts, ...panel.alerts]).toEqual([])
    expect(warn).not.toHaveBeenCalled()
  })

  it('ignores a pet toast without text', () => {
    const main = openWindow('main', false)
    for (const message of ['', ' \n', undefined]) main.relay.showPetToast(message as string, document.body)
    main.relay.showPetToast('Game mode on', document.body)
    expect(main.shown).toEqual([['Game mode on', 2500]])
  })

  it('turns a backslash and n into a line break and keeps real ones', async () => {
    const toastWindow = openWindow('toast')
    await run()
    toastWindow.relay.showToast('one\\ntwo\nthree', 1000)
    await run() // the folded toast window unfolds first
    expect(toastWindow.shown).toEqual([['one\ntwo\nthree', 1000]])
  })
})

describe('a silent toast window', () => {
  it('gets a second round (show, ping, wait, send) and then the failure is counted', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    visible = {}
    const main = openWindow('main')
    await run()
    main.relay.showToast('Lost')
    // 400 ms to the local hosts, then per round: up to 2000 ms readiness and 2000 ms delivery.
    await run(400 + 4000 - 20)
    expect(bus.callsTo('show_toast_overlay')).toHaveLength(1)
    expect(main.alerts).toEqual([])
    await run(40)
    expect(bus.callsTo('show_toast_overlay')).toHaveLength(2)
    await run(4000)
    expect(main.alerts).toEqual(['toast:delivery_failed'])
    expect(warn).toHaveBeenCalledWith('[toast] overlay deliver failed', 'Lost')
    expect(sends('plim-toast-ping').length).toBeGreaterThanOrEqual(2)
    expect(main.relay.overlayReady).toBe(false)
  })

  it('a failing show_toast_overlay is counted and delivery goes on', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    bus.handle('show_toast_overlay', (_args, label) => {
      if (label === 'main') throw 'no toast window'
      return null
    })
    const main = openWindow('main')
    const toast = openWindow('toast')
    await run()
    main.relay.showToast('Still shown')
    await run(1000)
    expect(toast.shown).toEqual([['Still shown', 2500]])
    expect(main.alerts).toEqual(['toast:delivery_failed'])
  })

  it('a toast window that starts late is found by the ping', async () => {
    const main = openWindow('main')
    await run()
    main.relay.showToast('Late')
    await run(600)
    const toast = openWindow('toast')
    await run(1000)
    expect(toast.shown).toEqual([['Late', 2500]])
    expect(main.alerts).toEqual([])
  })
})

describe('receiving', () => {
  it.each<[string, unknown, Array<[string, number]>, number]>([
    ['a payload without a text', { delay: 100, token: 't1' }, [], 0],
    ['a payload with an empty text', { message: '', delay: 100, token: 't1' }, [], 0],
    ['a payload with only blanks', { message: '  \n', delay: 100, token: 't1' }, [], 0],
    ['a zero delay', { message: 'a', delay: 0, token: 't2' }, [['a', 2000]], 1],
    ['a delay that is not a number', { message: 'b', delay: 'soon', token: 't3' }, [['b', 2000]], 1],
    ['no token', { message: 'c', delay: 700 }, [['c', 700]], 0],
  ])('%s', async (_case, payload, shown, acks) => {
    const toast = openWindow('toast', false)
    toast.relay.handleToastPayload(payload)
    await run()
    expect(toast.shown).toEqual(shown)
    expect(sends('plim-toast-ack')).toHaveLength(acks)
  })

  it('a repeat of a token is only acknowledged, until the token expires', async () => {
    const toast = openWindow('toast', false)
    const payload = { message: 'x', delay: 1000, token: 'same' }
    toast.relay.handleToastPayload(payload)
    toast.relay.handleToastPayload(payload)
    await run(2499)
    toast.relay.handleToastPayload(payload)
    expect(toast.shown).toHaveLength(1)
    await run(1)
    toast.relay.handleToastPayload(payload)
    expect(toast.shown).toHaveLength(2)
    expect(sends('plim-toast-ack')).toHaveLength(4)
  })

  it('removing the relay takes its listeners away', async () => {
    const toast = openWindow('toast', false)
    const remove = toast.relay.installCrossWindowToast()
    await run()
    expect(bus.listenerCount('toast', 'plim-toast-overlay')).toBe(1)
    remove()
    expect(bus.listenerCount('toast', 'plim-toast-overlay')).toBe(0)
    expect(bus.listenerCount('toast', 'plim-toast-ping')).toBe(0)
  })
})

describe('presenting in this window', () => {
  beforeEach(() => {
    vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(0), 16) as unknown as number)
    vi.stubGlobal('cancelAnimationFrame', (id: number) => clearTimeout(id))
  })

  afterEach(() => {
    vi.unstubAllGlobals()
  })

  it('shows one toast at a time; the first one\'s timer leaves the second alone', async () => {
    presentLocal('first', 1000)
    await vi.advanceTimersByTimeAsync(500)
    presentLocal('second', 1000)
    expect(document.querySelectorAll('#my-toast')).toHaveLength(1)
    expect(document.body.firstElementChild?.id).toBe('my-toast')
    await vi.advanceTimersByTimeAsync(600)
    expect(document.querySelector('.toast-text')?.textContent).toBe('second')
    await vi.advanceTimersByTimeAsync(400)
    expect(document.querySelector('#my-toast')).toBeNull()
  })

  it.each([
    ['Chest is on cooldown. [70006:ab12]', 'Chest is on cooldown. ', '[70006:ab12]'],
    ['Nothing [] here []', 'Nothing [] here []', null],
    ['Bracket [x] inside', 'Bracket [x] inside', null],
    ['[1]', '', '[1]'],
  ])('splits %j into its text and code', (message, text, code) => {
    presentLocal(message, 1000)
    expect(document.querySelector('.toast-text')?.textContent).toBe(text)
    expect(document.querySelector('.toast-code')?.textContent ?? null).toBe(code)
  })

  it('renders markup as text', () => {
    presentLocal('<img src=x onerror=alert(1)>', 1000)
    expect(document.querySelector('.toast-wrapper img')).toBeNull()
    expect(document.querySelector('.toast-text')?.textContent).toBe('<img src=x onerror=alert(1)>')
  })

  it('anchors above an element, clamped 8 px inside the window, and reports its geometry', async () => {
    const anchor = document.createElement('div')
    anchor.className = 'plim-mainbox'
    document.body.appendChild(anchor)
    anchor.getBoundingClientRect = () => ({ left: -18, top: 4, width: 40, height: 40, right: 22, bottom: 44, x: -18, y: 4, toJSON: () => ({}) })
    const geometry = vi.fn()
    window.addEventListener(PET_TOAST_GEOMETRY_EVENT, geometry)
    presentLocal('Enter Game Mode', 2500, anchor)
    await nextTick()
    const wrapper = document.querySelector<HTMLElement>('.toast-wrapper.pet-anchored-toast')!
    expect(wrapper.style.left).toBe('8px')
    expect(wrapper.style.top).toBe('8px')
    expect(geometry).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(2500)
    expect(document.querySelector('.toast-wrapper')).toBeNull()
    expect(geometry).toHaveBeenCalledTimes(2)
    window.removeEventListener(PET_TOAST_GEOMETRY_EVENT, geometry)
  })
})
