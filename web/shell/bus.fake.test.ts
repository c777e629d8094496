import { describe, expect, it } from 'vitest'
import { createFakeBus } from './bus.fake'

describe('fake bus', () => {
  it('logs every call with its window, arguments and outcome', async () => {
    const bus = createFakeBus()
    bus.handle('load_key_press_count', () => 4)
    const main = bus.window('main')

    await main.invoke('load_key_press_count', { environment: 'global-prod' })
    await main.invoke('missing').catch(() => {})
    main.emit('plim-settings-opacity', { opacityPercent: 5 })
    await bus.idle()

    expect(bus.calls).toEqual([
      { label: 'main', command: 'load_key_press_count', args: { environment: 'global-prod' }, direct: false, outcome: 'resolved', result: 4 },
      { label: 'main', command: 'missing', args: {}, direct: false, outcome: 'rejected', error: 'command missing not found' },
      {
        label: 'main',
        command: 'plugin:event|emit',
        args: { event: 'plim-settings-opacity', payload: { opacityPercent: 5 } },
        direct: true,
        outcome: 'resolved',
        result: null,
      },
    ])
    bus.clearCalls()
    expect(bus.calls).toEqual([])
  })

  it.each([
    ['an array', [1, 2], 'the arguments of command save must be a JSON object, not array'],
    ['a text', 'x', 'the arguments of command save must be a JSON object, not string'],
    ['a cycle', (() => { const o: Record<string, unknown> = {}; o.self = o; return o })(), /circular/i],
  ])('refuses arguments that are %s before any handler runs', async (_name, args, error) => {
    const bus = createFakeBus()
    let ran = false
    bus.handle('save', () => (ran = true))
    await expect(bus.window('main').invoke('save', args as Record<string, unknown>)).rejects.toMatch(error)
    expect(ran).toBe(false)
  })

  it('sends missing and null arguments as an empty object, as the injected script does', async () => {
    const bus = createFakeBus()
    const seen: unknown[] = []
    bus.handle('save', (args) => seen.push(args))
    await bus.window('main').invoke('save')
    await bus.window('main').invoke('save', null as unknown as Record<string, unknown>)
    expect(seen).toEqual([{}, {}])
  })

  it.each([
    ['an event name with a blank', { event: 'bad name' }, 'invalid event name "bad name"'],
    ['no event name', { payload: 1 }, 'missing string argument `event`'],
  ])('refuses an emit with %s', async (_name, args, error) => {
    const bus = createFakeBus()
    await expect(bus.window('main').invoke('plugin:event|emit', args)).rejects.toBe(error)
  })

  it('checks a plugin key in the program’s order: malformed, refused, then missing plugin', async () => {
    const bus = createFakeBus()
    bus.setPermission((_label, command) => command !== 'plugin:autostart|enable')
    const main = bus.window('main')
    await expect(main.invoke('plugin:autostart')).rejects.toBe('command plugin:autostart not found')
    await expect(main.invoke('plugin:autostart|enable')).rejects.toBe(
      'command plugin:autostart|enable not allowed on window "main"',
    )
    await expect(main.invoke('plugin:autostart|disable')).rejects.toBe('plugin autostart not available')
  })

  it('hands handlers arguments as JSON, as the channel would', async () => {
    const bus = createFakeBus()
    let seen: unknown
    bus.handle('save', (args) => (seen = args))
    await bus.window('main').invoke('save', { when: new Date(0), skip: undefined, n: Number.NaN })
    expect(seen).toEqual({ when: '1970-01-01T00:00:00.000Z', n: null })
  })

  it('checks the permission hook for plugin commands only', async () => {
    const bus = createFakeBus()
    bus.handle('exit_app', () => null)
    bus.handle('plugin:process|restart', () => null)
    bus.setPermission(() => false)
    const about = bus.window('about')
    await expect(about.invoke('exit_app')).resolves.toBeNull()
    await expect(about.invoke('plugin:process|restart')).rejects.toBe(
      'command plugin:process|restart not allowed on window "about"',
    )
  })

  it('drops a refused direct emit without delivering it', async () => {
    const bus = createFakeBus()
    const heard: unknown[] = []
    await bus.window('main').listen('x', (e) => heard.push(e.payload))
    bus.setPermission((label) => label !== 'toast')
    bus.window('toast').emit('x', 1)
    bus.window('toast').emitTo('main', 'x', 2)
    await bus.idle()
    expect(heard).toEqual([])
    expect(bus.calls.filter((c) => c.label === 'toast').map((c) => c.outcome)).toEqual(['rejected', 'rejected'])
  })

  it('delivers the injected emit and emitTo like the command forms', async () => {
    const bus = createFakeBus()
    const heard: Array<[string, unknown]> = []
    for (const label of ['main', 'panel']) await bus.window(label).listen('x', (e) => heard.push([label, e.payload]))
    bus.window('panel').emit('x', 'all')
    bus.window('panel').emitTo('main', 'x', 'one')
    await bus.idle()
    expect(heard).toEqual([
      ['main', 'all'],
      ['panel', 'all'],
      ['main', 'one'],
    ])
  })

  it('never answers a call made before its window reloaded', async () => {
    const bus = createFakeBus()
    let finish: (value: unknown) => void = () => {}
    bus.handle('slow', () => new Promise((resolve) => (finish = resolve)))
    let settled = false
    bus.window('panel').invoke('slow').then(
      () => (settled = true),
      () => (settled = true),
    )
    await Promise.resolve()
    await Promise.resolve()
    bus.reload('panel')
    finish('late')
    await bus.idle()
    expect(settled).toBe(false)
    expect(bus.callsTo('slow')[0]!.outcome).toBe('resolved')
  })

  it('refuses calls from a closed window and forgets it', async () => {
    const bus = createFakeBus()
    const about = bus.window('about')
    bus.close('about')
    await expect(about.invoke('anything')).rejects.toBe('window "about" is closed')
    expect(bus.labels()).toEqual([])
  })

  it('a listener that throws does not keep the event from the others', async () => {
    const bus = createFakeBus()
    const heard: unknown[] = []
    const errors: unknown[] = []
    const main = bus.window('main')
    await main.listen('x', () => {
      throw new Error('listener fault')
    })
    await main.listen('x', (e) => heard.push(e.payload))
    const onError = (error: unknown) => errors.push(error)
    process.on('uncaughtException', onError)
    try {
      bus.emitFromNative('x', 1)
      await bus.idle()
    } finally {
      process.off('uncaughtException', onError)
    }
    expect(heard).toEqual([1])
    expect(errors).toEqual([new Error('listener fault')])
  })

  it('sendToChannel reports a channel that is not open', () => {
    const bus = createFakeBus()
    const id = bus.window('update').channel(() => {})
    expect(bus.sendToChannel('update', id, 1)).toBe(true)
    expect(bus.sendToChannel('update', id + 1, 1)).toBe(false)
    bus.reload('update')
    expect(bus.sendToChannel('update', id, 1)).toBe(false)
  })
})
