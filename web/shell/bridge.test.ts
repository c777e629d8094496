import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  BRIDGE_UNAVAILABLE,
  LogicalPosition,
  LogicalSize,
  PhysicalPosition,
  PhysicalSize,
  bridgeFromWindow,
  createBridge,
  currentWindowLabel,
  getBridge,
  invoke,
  isNativeRuntime,
  setBridge,
  type Bridge,
  type BridgeEvent,
  type NoluIpc,
} from './bridge'
import { createFakeBus, type FakeBus } from './bus.fake'
import { installFakeDesktop } from './busDesktop.fake'

function twoWindows(): { bus: FakeBus; main: Bridge; panel: Bridge; login: Bridge } {
  const bus = createFakeBus()
  return {
    bus,
    main: createBridge(bus.window('main')),
    panel: createBridge(bus.window('panel')),
    login: createBridge(bus.window('login')),
  }
}

function recorder<T = unknown>() {
  const seen: BridgeEvent<T>[] = []
  return { seen, handler: (e: BridgeEvent<T>) => seen.push(e), payloads: () => seen.map((e) => e.payload) }
}

afterEach(() => {
  setBridge(null)
  vi.restoreAllMocks()
})

describe('invoke', () => {
  it('resolves with a JSON copy of the answer and tells the handler the calling window', async () => {
    const { bus, panel } = twoWindows()
    const answer = { total: 3, nested: { at: [1, 2] } }
    const handler = vi.fn(() => answer)
    bus.handle('load_key_press_count', handler)

    const result = await panel.invoke('load_key_press_count', { environment: 'global-prod' })

    expect(result).toEqual(answer)
    expect(result).not.toBe(answer)
    expect(handler).toHaveBeenCalledWith({ environment: 'global-prod' }, 'panel')
  })

  it.each([
    ['a thrown string', () => { throw '无法读取统计文件' }, '无法读取统计文件'],
    ['a thrown Error', () => { throw new Error('disk gone') }, 'disk gone'],
    ['a rejected promise', () => Promise.reject('occupied'), 'occupied'],
  ])('rejects with the native error text for %s', async (_name, handler, text) => {
    const { bus, main } = twoWindows()
    bus.handle('set_app_shortcuts', handler)
    await expect(main.invoke('set_app_shortcuts', {})).rejects.toBe(text)
  })

  it.each([
    ['an own command nobody answers', 'no_such_command', 'command no_such_command not found'],
    ['a plugin the program lacks', 'plugin:opener|open_url', 'plugin opener not available'],
    ['an unknown key of a present plugin', 'plugin:event|nope', 'command plugin:event|nope not found'],
  ])('rejects %s with a text that names it', async (_name, command, text) => {
    const { main } = twoWindows()
    await expect(main.invoke(command)).rejects.toBe(text)
  })

  it('rejects a plugin command the window holds no grant for, and only there', async () => {
    const { bus, main, panel } = twoWindows()
    installFakeDesktop(bus, { windows: [{ label: 'main' }, { label: 'panel' }] })
    bus.setPermission((label, command) => !(label === 'panel' && command === 'plugin:window|set_title'))

    await expect(panel.getCurrentWindow().setTitle('x')).rejects.toBe(
      'command plugin:window|set_title not allowed on window "panel"',
    )
    await expect(main.getCurrentWindow().setTitle('Nolu Moxle')).resolves.toBeUndefined()
  })

  it('turns a non-string rejection of the injected script into a string', async () => {
    const ipc: NoluIpc = {
      ready: Promise.resolve(),
      label: 'main',
      invoke: () => Promise.reject(new Error('channel closed')),
      emit: () => {},
      emitTo: () => {},
      listen: () => {
        throw new TypeError('listen broke')
      },
      channel: () => 1,
    }
    const bridge = createBridge(ipc)
    await expect(bridge.invoke('x')).rejects.toBe('channel closed')
    await expect(bridge.listen('e', () => {})).rejects.toBe('listen broke')
  })
})

describe('events', () => {
  it('reach every listening window, the sender included', async () => {
    const { bus, main, panel, login } = twoWindows()
    const atMain = recorder()
    const atPanel = recorder()
    await main.listen('plim-settings-opacity', atMain.handler)
    await panel.listen('plim-settings-opacity', atPanel.handler)
    await login.listen('something-else', () => {
      throw new Error('login does not listen to this event')
    })

    await main.emit('plim-settings-opacity', { opacityPercent: 70 })
    await bus.idle()

    expect(atMain.payloads()).toEqual([{ opacityPercent: 70 }])
    expect(atPanel.payloads()).toEqual([{ opacityPercent: 70 }])
    expect(atMain.seen[0]!.event).toBe('plim-settings-opacity')
  })

  it('emitTo reaches the named window only, not even the sender', async () => {
    const { bus, main, panel, login } = twoWindows()
    const heard: Record<string, unknown[]> = { main: [], panel: [], login: [] }
    for (const [label, bridge] of [['main', main], ['panel', panel], ['login', login]] as const)
      await bridge.listen('panel-open-tab', (e) => heard[label]!.push(e.payload))

    await main.emitTo('panel', 'panel-open-tab', 'bag')
    await bus.idle()

    expect(heard).toEqual({ main: [], panel: ['bag'], login: [] })
  })

  it('sends a missing payload as null', async () => {
    const { bus, main } = twoWindows()
    const got = recorder()
    await main.listen('plim-flush-clicks-done', got.handler)
    await main.emit('plim-flush-clicks-done')
    await bus.idle()
    expect(got.payloads()).toEqual([null])
  })

  it('stops after unlisten; a second unlisten is harmless', async () => {
    const { bus, main, panel } = twoWindows()
    const got = recorder()
    const unlisten = await panel.listen('tick', got.handler)
    await main.emit('tick', 1)
    await bus.idle()
    unlisten()
    unlisten()
    await main.emit('tick', 2)
    await bus.idle()
    expect(got.payloads()).toEqual([1])
    expect(bus.listenerCount('panel', 'tick')).toBe(0)
  })

  it('gives each listener registration its own increasing id', async () => {
    const { bus, main } = twoWindows()
    const first = recorder()
    const second = recorder()
    await main.listen('tick', first.handler)
    await main.listen('tick', second.handler)
    await main.emit('tick')
    await bus.idle()
    expect(second.seen[0]!.id).toBeGreaterThan(first.seen[0]!.id)
  })

  it('once calls its handler for the first event only', async () => {
    const { bus, main, panel } = twoWindows()
    const got = recorder()
    await panel.once('plim-persist-clicks-done', got.handler)
    await main.emit('plim-persist-clicks-done', 1)
    await main.emit('plim-persist-clicks-done', 2)
    await bus.idle()
    expect(got.payloads()).toEqual([1])
    expect(bus.listenerCount('panel', 'plim-persist-clicks-done')).toBe(0)
  })

  it('once fires once when events arrive before its registration has answered', async () => {
    const { bus, main } = twoWindows()
    const got = recorder()
    const listening = main.once('plim-disconnect-socket-done', got.handler)
    const first = main.emit('plim-disconnect-socket-done', 1)
    const second = main.emit('plim-disconnect-socket-done', 2)
    await Promise.all([listening, first, second])
    await bus.idle()
    expect(got.payloads()).toEqual([1])
    expect(bus.listenerCount('main', 'plim-disconnect-socket-done')).toBe(0)
  })

  it('once can be cancelled before the event arrives', async () => {
    const { bus, main } = twoWindows()
    const got = recorder()
    const cancel = await main.once('late', got.handler)
    cancel()
    await main.emit('late')
    await bus.idle()
    expect(got.seen).toEqual([])
  })

  it('a listen started before an emit of the same window hears it, even unawaited', async () => {
    const { bus, main } = twoWindows()
    const got = recorder()
    const listening = main.listen('plim-main-monitor-switch-prepare-done', got.handler)
    const emitted = main.emit('plim-main-monitor-switch-prepare-done', { requestId: 'r1' })
    await Promise.all([listening, emitted])
    await bus.idle()
    expect(got.payloads()).toEqual([{ requestId: 'r1' }])
  })

  it('queues nothing for a window that was not listening', async () => {
    const { bus, main, panel } = twoWindows()
    await main.emit('plim-settings-locale', { locale: 'jp' })
    await bus.idle()
    const got = recorder()
    await panel.listen('plim-settings-locale', got.handler)
    await bus.idle()
    expect(got.seen).toEqual([])
  })

  it('a reload drops the reloaded window’s listeners and no one else’s', async () => {
    const { bus, main, panel } = twoWindows()
    const atMain = recorder()
    const atPanelBefore = recorder()
    await main.listen('key-press', atMain.handler)
    await panel.listen('key-press', atPanelBefore.handler)

    bus.reload('panel')
    const reloaded = createBridge(bus.window('panel'))
    const atPanelAfter = recorder()
    await reloaded.listen('plim-panel-state', atPanelAfter.handler)
    bus.emitFromNative('key-press', 'KeyA')
    await main.emit('plim-panel-state', { open: true })
    await bus.idle()

    expect(atMain.payloads()).toEqual(['KeyA'])
    expect(atPanelBefore.seen).toEqual([])
    expect(atPanelAfter.payloads()).toEqual([{ open: true }])
  })

  it('native code can emit to all windows or to one', async () => {
    const { bus, main, panel } = twoWindows()
    const atMain = recorder()
    const atPanel = recorder()
    await main.listen('app-shortcut', atMain.handler)
    await panel.listen('app-shortcut', atPanel.handler)
    bus.emitFromNative('app-shortcut', 'gameMode', 'main')
    bus.emitFromNative('app-shortcut', 'togglePet')
    await bus.idle()
    expect(atMain.payloads()).toEqual(['gameMode', 'togglePet'])
    expect(atPanel.payloads()).toEqual(['togglePet'])
  })

  it.each([
    ['emit', 'plugin:event|emit', (b: Bridge) => b.emit('plim-settings-game-mode', { enabled: true })],
    ['emitTo', 'plugin:event|emit_to', (b: Bridge) => b.emitTo('main', 'plim-settings-game-mode', {})],
    ['listen', 'plugin:event|listen', (b: Bridge) => b.listen('plim-settings-game-mode', () => {})],
  ])('%s rejects when the window may not use the event bus', async (_name, key, call) => {
    const { bus, main, login } = twoWindows()
    const heard = recorder()
    await main.listen('plim-settings-game-mode', heard.handler)
    bus.setPermission((label, command) => !(label === 'login' && command === key))

    await expect(call(login)).rejects.toBe(`command ${key} not allowed on window "login"`)
    await bus.idle()
    expect(heard.seen).toEqual([])
  })
})

describe('window, monitor and app calls', () => {
  it.each<[string, (b: Bridge) => Promise<unknown>, string, Record<string, unknown>]>([
    ['logical position', (b) => b.getCurrentWindow().setPosition(new LogicalPosition(10.5, -20)), 'set_position', { value: { type: 'Logical', x: 10.5, y: -20 } }],
    ['physical position', (b) => b.getCurrentWindow().setPosition(new PhysicalPosition(-1920, 0)), 'set_position', { value: { type: 'Physical', x: -1920, y: 0 } }],
    ['logical size', (b) => b.getCurrentWindow().setSize(new LogicalSize(1100, 760)), 'set_size', { value: { type: 'Logical', width: 1100, height: 760 } }],
    ['physical size', (b) => b.windowByLabel('main').setSize(new PhysicalSize(3840, 2160)), 'set_size', { label: 'main', value: { type: 'Physical', width: 3840, height: 2160 } }],
    ['title', (b) => b.windowByLabel('main').setTitle('Nolu Moxle'), 'set_title', { label: 'main', value: 'Nolu Moxle' }],
    ['always on top', (b) => b.getCurrentWindow().setAlwaysOnTop(true), 'set_always_on_top', { value: true }],
    ['click-through', (b) => b.getCurrentWindow().setIgnoreCursorEvents(false), 'set_ignore_cursor_events', { value: false }],
    ['focus', (b) => b.windowByLabel('panel').setFocus(), 'set_focus', { label: 'panel' }],
    ['resize drag', (b) => b.getCurrentWindow().startResizeDragging('SouthWest'), 'start_resize_dragging', { value: 'SouthWest' }],
    ['drag', (b) => b.getCurrentWindow().startDragging(), 'start_dragging', {}],
    ['close', (b) => b.windowByLabel('about').close(), 'close', { label: 'about' }],
  ])('%s: sends the BRIDGE form, with a label only for a window named by label', async (_name, call, command, args) => {
    const bus = createFakeBus()
    bus.handle(`plugin:window|${command}`, () => null)
    await call(createBridge(bus.window('panel')))
    expect(bus.callsTo(`plugin:window|${command}`).map((c) => [c.label, c.args])).toEqual([['panel', args]])
  })

  it('reads geometry as physical records on the window it names', async () => {
    const bus = createFakeBus()
    const desktop = installFakeDesktop(bus, {
      monitors: [{ name: 'right', x: 1920, y: 0, width: 2560, height: 1440, scaleFactor: 1.5 }],
      windows: [
        { label: 'main', x: 1920, y: 0, width: 2560, height: 1440 },
        { label: 'panel', x: 2000, y: 100, width: 1110, height: 800, frame: { left: 5, right: 5, top: 30, bottom: 10 } },
      ],
    })
    const bridge = createBridge(bus.window('main'))
    const panel = bridge.windowByLabel('panel')

    expect(await panel.innerSize()).toEqual(new PhysicalSize(1100, 760))
    expect(await panel.outerPosition()).toEqual(new PhysicalPosition(2000, 100))
    expect(await panel.innerPosition()).toEqual(new PhysicalPosition(2005, 130))
    expect(await bridge.getCurrentWindow().scaleFactor()).toBe(1.5)

    await bridge.getCurrentWindow().setSize(new LogicalSize(100, 50))
    expect(desktop.windows.get('main')!.outer).toMatchObject({ width: 150, height: 75 })
  })

  it('reads monitors into records and null where there is none', async () => {
    const bus = createFakeBus()
    installFakeDesktop(bus, {
      monitors: [
        { name: 'left', x: -1920, y: 0, width: 1920, height: 1080, scaleFactor: 1 },
        {
          name: 'main',
          x: 0,
          y: 0,
          width: 2560,
          height: 1440,
          scaleFactor: 1.25,
          primary: true,
          workArea: { x: 0, y: 0, width: 2560, height: 1392 },
        },
      ],
      windows: [{ label: 'main', x: 0, y: 0, width: 2560, height: 1440 }],
      cursor: { x: -5, y: 7 },
    })
    const bridge = createBridge(bus.window('main'))

    const monitors = await bridge.availableMonitors()
    expect(monitors.map((m) => m.name)).toEqual(['left', 'main'])
    expect(monitors[1]).toEqual({
      name: 'main',
      position: new PhysicalPosition(0, 0),
      size: new PhysicalSize(2560, 1440),
      scaleFactor: 1.25,
      workArea: { position: new PhysicalPosition(0, 0), size: new PhysicalSize(2560, 1392) },
    })
    expect((await bridge.primaryMonitor())?.name).toBe('main')
    expect((await bridge.currentMonitor())?.name).toBe('main')
    expect((await bridge.monitorFromPoint(-1, 500))?.name).toBe('left')
    expect(await bridge.monitorFromPoint(99999, 0)).toBeNull()
    expect(await bridge.cursorPosition()).toEqual(new PhysicalPosition(-5, 7))
  })

  it('reads app name, version and identifier', async () => {
    const bus = createFakeBus()
    installFakeDesktop(bus, { app: { version: '2.3.4', identifier: 'com.fendral.nolumoxle.cn' } })
    const bridge = createBridge(bus.window('main'))
    expect([await bridge.getName(), await bridge.getVersion(), await bridge.getIdentifier()]).toEqual([
      'Nolu Moxle',
      '2.3.4',
      'com.fendral.nolumoxle.cn',
    ])
  })

  it.each([
    ['inner_size', (b: Bridge) => b.getCurrentWindow().innerSize(), { width: 'wide', height: 1 }],
    ['scale_factor', (b: Bridge) => b.getCurrentWindow().scaleFactor(), 0],
    ['is_visible', (b: Bridge) => b.getCurrentWindow().isVisible(), 'yes'],
    ['current_monitor', (b: Bridge) => b.currentMonitor(), { name: 'x' }],
    ['available_monitors', (b: Bridge) => b.availableMonitors(), [null]],
    ['get_all_windows', (b: Bridge) => b.getAllWindows(), ['main', 3]],
  ])('rejects an answer of %s in the wrong shape', async (command, call, answer) => {
    const bus = createFakeBus()
    bus.handle(`plugin:window|${command}`, () => answer)
    await expect(call(createBridge(bus.window('main')))).rejects.toBe(`unexpected answer from plugin:window|${command}`)
  })

  it('lists every window as a handle that names its label', async () => {
    const bus = createFakeBus()
    installFakeDesktop(bus, { windows: [{ label: 'main' }, { label: 'panel', title: '功能面板' }] })
    const windows = await createBridge(bus.window('main')).getAllWindows()
    expect(windows.map((w) => w.label)).toEqual(['main', 'panel'])
    expect(await windows[1]!.title()).toBe('功能面板')
  })
})

describe('progress channels', () => {
  it('travel as their id and deliver what native code sends on them', async () => {
    const bus = createFakeBus()
    bus.handle('plugin:updater|download', (args, label) => {
      const channel = args.onEvent as number
      bus.sendToChannel(label, channel, { event: 'Started', data: { contentLength: 10 } })
      bus.sendToChannel(label, channel, { event: 'Progress', data: { chunkLength: 10 } })
      bus.sendToChannel(label, channel, { event: 'Finished' })
      return 7
    })
    const bridge = createBridge(bus.window('update'))
    const messages: unknown[] = []
    const channel = bridge.createChannel((m) => messages.push(m))

    expect(JSON.parse(JSON.stringify({ onEvent: channel }))).toEqual({ onEvent: channel.id })
    expect(await bridge.invoke('plugin:updater|download', { rid: 1, onEvent: channel })).toBe(7)
    await bus.idle()
    expect(messages).toEqual([
      { event: 'Started', data: { contentLength: 10 } },
      { event: 'Progress', data: { chunkLength: 10 } },
      { event: 'Finished' },
    ])
  })
})

describe('without a native bridge', () => {
  it('refuses every call with one clear console message and does not throw', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const bridge = createBridge(undefined)
    expect(warn).not.toHaveBeenCalled()

    const calls: Array<Promise<unknown>> = [
      bridge.invoke('save_key_press_count', { count: 1 }),
      bridge.listen('key-press', () => {}),
      bridge.once('key-press', () => {}),
      bridge.emit('plim-settings-opacity', { opacityPercent: 1 }),
      bridge.emitTo('main', 'x'),
      bridge.ready(),
      bridge.getCurrentWindow().setTitle('t'),
      bridge.availableMonitors(),
      bridge.getVersion(),
    ]
    for (const call of calls) await expect(call).rejects.toBe(BRIDGE_UNAVAILABLE)

    expect(bridge.available).toBe(false)
    expect(bridge.currentWindowLabel()).toBe('')
    expect(() => bridge.createChannel(() => {})).not.toThrow()
    expect(warn).toHaveBeenCalledTimes(1)
    expect(String(warn.mock.calls[0]![0])).toContain(BRIDGE_UNAVAILABLE)
  })

  it('the page’s default bridge is the unavailable one when nothing was injected', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(window.__NOLU_IPC__).toBeUndefined()
    expect(isNativeRuntime()).toBe(false)
    expect(currentWindowLabel()).toBe('')
    await expect(invoke('get_installer_launch_locale')).rejects.toBe(BRIDGE_UNAVAILABLE)
  })
})

describe('window label', () => {
  it('reads "" until the bridge is ready, as the injected script does', async () => {
    const bridge = createBridge(createFakeBus().window('login'))
    expect(bridge.currentWindowLabel()).toBe('')
    expect(bridge.getCurrentWindow().label).toBe('')
    expect(await bridge.windowLabel()).toBe('login')
    expect(bridge.currentWindowLabel()).toBe('login')
    expect(bridge.getCurrentWindow().label).toBe('login')
    expect(bridge.windowByLabel('main').label).toBe('main')
  })

  it('is "" without a native bridge, with no console message', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(await createBridge(undefined).windowLabel()).toBe('')
    expect(warn).not.toHaveBeenCalled()
  })
})

describe('the page’s bridge', () => {
  it('is taken from window.__NOLU_IPC__ and can be replaced for a test', async () => {
    const bus = createFakeBus()
    bus.handle('get_installer_launch_locale', (_args, label) => `from ${label}`)
    const fakeWindow = { __NOLU_IPC__: bus.window('installer-shell') } as unknown as Window

    const fromWindow = bridgeFromWindow(fakeWindow)
    expect(fromWindow.available).toBe(true)
    expect(await fromWindow.windowLabel()).toBe('installer-shell')

    setBridge(createBridge(bus.window('main')))
    await getBridge().ready()
    expect(getBridge().currentWindowLabel()).toBe('main')
    expect(await invoke('get_installer_launch_locale')).toBe('from main')
  })
})
