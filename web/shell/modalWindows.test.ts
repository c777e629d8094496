import { afterEach, describe, expect, it, vi } from 'vitest'
import { createBridge, setBridge } from './bridge'
import { createFakeBus } from './bus.fake'
import { listenAppUpdateAvailable, listenLoginModalOpen, listenLoginOverlay, listenMaintenanceNoticeOpen } from './modalBridge'
import { isWindowDragTarget, openLoginWindow, openUpdateWindow, resizeLoginWindowToContent, startLoginWindowDrag } from './modalWindows'

afterEach(() => {
  setBridge(null)
  document.body.innerHTML = ''
  vi.restoreAllMocks()
})

describe('window commands', () => {
  it('send their arguments as the native side expects', async () => {
    const bus = createFakeBus()
    for (const command of ['open_login_window', 'resize_login_window_to_content']) bus.handle(command, () => null)
    bus.handle('open_update_window', () => true)
    setBridge(createBridge(bus.window('panel')))
    await openLoginWindow()
    await openLoginWindow({ intent: 'show' })
    await resizeLoginWindowToContent(360, 480, { keepPosition: true })
    expect(await openUpdateWindow({ version: '1.2.0' })).toBe(true)
    expect(bus.callsTo('open_login_window').map((c) => c.args)).toEqual([
      { intent: 'login', compact: false },
      { intent: 'show', compact: true },
    ])
    expect(bus.callsTo('resize_login_window_to_content')[0]!.args).toEqual({ payload: { width: 360, height: 480, keepPosition: true } })
    expect(bus.callsTo('open_update_window')[0]!.args).toEqual({ detail: { version: '1.2.0' } })
  })

  it('pass a refusal (the force-update lock) to the caller', async () => {
    const bus = createFakeBus()
    bus.handle('open_login_window', () => {
      throw 'force update in progress'
    })
    setBridge(createBridge(bus.window('main')))
    await expect(openLoginWindow()).rejects.toBe('force update in progress')
  })
})

describe('login window drag', () => {
  function setup() {
    document.body.innerHTML = '<div id="bg"><span id="text">Hi</span><button id="b"><i id="icon"></i></button><div role="option" id="opt"></div><div contenteditable="true" id="edit"></div></div>'
    const bus = createFakeBus()
    bus.handle('plugin:window|start_dragging', () => null)
    setBridge(createBridge(bus.window('login')))
    return bus
  }

  it.each([
    ['bg', true],
    ['text', true],
    ['icon', false],
    ['opt', false],
    ['edit', false],
  ])('a press on #%s drags: %s', (id, drags) => {
    setup()
    expect(isWindowDragTarget(document.getElementById(id))).toBe(drags)
  })

  it('starts the framework drag for a primary press on the background only', async () => {
    const bus = setup()
    const preventDefault = vi.fn()
    startLoginWindowDrag({ button: 2, target: document.getElementById('bg'), preventDefault })
    startLoginWindowDrag({ button: 0, target: document.getElementById('icon'), preventDefault })
    startLoginWindowDrag({ button: 0, target: document.getElementById('bg'), preventDefault })
    await bus.idle()
    expect(preventDefault).toHaveBeenCalledTimes(1)
    expect(bus.callsTo('plugin:window|start_dragging')).toHaveLength(1)
  })
})

describe('modal bridge listeners', () => {
  it('normalise what arrives', async () => {
    const bus = createFakeBus()
    setBridge(createBridge(bus.window('login')))
    const heard: unknown[] = []
    await listenLoginModalOpen((p) => heard.push(['open', p]))
    await listenLoginOverlay((p) => heard.push(['overlay', p]))
    await listenAppUpdateAvailable((p) => heard.push(['update', p]))
    await listenMaintenanceNoticeOpen((p) => heard.push(['maintenance', p]))
    bus.emitFromNative('login-modal-open', null)
    bus.emitFromNative('login-modal-open', { intent: 'show' })
    bus.emitFromNative('plim-login-overlay', { open: 1 })
    bus.emitFromNative('plim-login-overlay', { open: true })
    bus.emitFromNative('plim-app-update-available', null)
    bus.emitFromNative('plim-app-update-available', { version: '2.0.0' })
    bus.emitFromNative('maintenance-notice-open', 'x')
    bus.emitFromNative('maintenance-notice-open', { titleKey: 't' })
    await bus.idle()
    expect(heard).toEqual([
      ['open', {}],
      ['open', { intent: 'show' }],
      ['overlay', false],
      ['overlay', true],
      ['update', { version: '2.0.0' }],
      ['maintenance', null],
      ['maintenance', { titleKey: 't' }],
    ])
  })
})
