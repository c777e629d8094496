// The framework's window and app commands over a scripted desktop, for tests
// of code that reads monitors and moves windows. All values are physical
// pixels; logical values are converted with the scale of the monitor under
// the window's centre, as native code does.

import type { FakeBus } from './bus.fake'

export interface FakeRect {
  x: number
  y: number
  width: number
  height: number
}

export interface FakeMonitorSpec extends FakeRect {
  name?: string | null
  scaleFactor?: number
  /** Defaults to the whole monitor. */
  workArea?: FakeRect
  primary?: boolean
}

export interface FakeInsets {
  left: number
  top: number
  right: number
  bottom: number
}

export interface FakeWindowSpec {
  label: string
  /** Outer rectangle. */
  x?: number
  y?: number
  width?: number
  height?: number
  /** Decorations between the outer and the inner rectangle. */
  frame?: Partial<FakeInsets>
  title?: string
  visible?: boolean
  alwaysOnTop?: boolean
  decorated?: boolean
  resizable?: boolean
  focusable?: boolean
  skipTaskbar?: boolean
  ignoreCursorEvents?: boolean
}

export interface FakeNativeWindow {
  label: string
  outer: FakeRect
  frame: FakeInsets
  title: string
  visible: boolean
  focused: boolean
  minimized: boolean
  maximized: boolean
  alwaysOnTop: boolean
  decorated: boolean
  resizable: boolean
  focusable: boolean
  skipTaskbar: boolean
  ignoreCursorEvents: boolean
}

export interface FakeDesktopOptions {
  monitors?: FakeMonitorSpec[]
  windows?: FakeWindowSpec[]
  cursor?: { x: number; y: number }
  app?: { name?: string; version?: string; identifier?: string }
}

export interface FakeDesktop {
  /** Change freely: the commands read it on every call. */
  monitors: FakeMonitorSpec[]
  readonly windows: Map<string, FakeNativeWindow>
  cursor: { x: number; y: number }
  app: { name: string; version: string; identifier: string }
  addWindow(spec: FakeWindowSpec): FakeNativeWindow
  monitorAt(x: number, y: number): FakeMonitorSpec | null
  /** The monitor under the window's centre, or null. */
  monitorOf(label: string): FakeMonitorSpec | null
}

const DEFAULT_MONITOR: FakeMonitorSpec = { name: 'fake-0', x: 0, y: 0, width: 1920, height: 1080, scaleFactor: 1, primary: true }

function contains(rect: FakeRect, x: number, y: number): boolean {
  return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height
}

function monitorJson(m: FakeMonitorSpec) {
  const work = m.workArea ?? m
  return {
    name: m.name ?? null,
    position: { x: m.x, y: m.y },
    size: { width: m.width, height: m.height },
    scaleFactor: m.scaleFactor ?? 1,
    workArea: { position: { x: work.x, y: work.y }, size: { width: work.width, height: work.height } },
  }
}

function finite(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value)
}

const RESIZE_DIRECTIONS = ['North', 'South', 'East', 'West', 'NorthEast', 'NorthWest', 'SouthEast', 'SouthWest']

/** Reads a `{type, <a>, <b>}` argument into physical numbers; throws the program's texts. */
function physicalPair(args: Record<string, unknown>, keys: [string, string], scale: number): [number, number] {
  if (!('value' in args)) throw 'missing argument `value`'
  const value = args.value
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw 'expected an object {type, ...}'
  const fields = value as Record<string, unknown>
  if (typeof fields.type !== 'string') throw 'missing `type` ("Logical" or "Physical")'
  if (fields.type !== 'Logical' && fields.type !== 'Physical')
    throw `unknown \`type\` ${JSON.stringify(fields.type)} ("Logical" or "Physical")`
  const [a, b] = keys.map((key) => {
    const n = fields[key]
    if (!finite(n)) throw `missing number \`${key}\``
    return n
  }) as [number, number]
  const factor = fields.type === 'Logical' ? scale : 1
  return [Math.round(a * factor), Math.round(b * factor)]
}

export function installFakeDesktop(bus: FakeBus, options: FakeDesktopOptions = {}): FakeDesktop {
  const desktop: FakeDesktop = {
    monitors: options.monitors ?? [{ ...DEFAULT_MONITOR }],
    windows: new Map(),
    cursor: options.cursor ?? { x: 0, y: 0 },
    app: {
      name: options.app?.name ?? 'Nolu Moxle',
      version: options.app?.version ?? '0.1.0',
      identifier: options.app?.identifier ?? 'com.fendral.nolumoxle.global',
    },
    addWindow(spec) {
      const win: FakeNativeWindow = {
        label: spec.label,
        outer: { x: spec.x ?? 0, y: spec.y ?? 0, width: spec.width ?? 800, height: spec.height ?? 600 },
        frame: { left: 0, top: 0, right: 0, bottom: 0, ...spec.frame },
        title: spec.title ?? '',
        visible: spec.visible ?? true,
        focused: false,
        minimized: false,
        maximized: false,
        alwaysOnTop: spec.alwaysOnTop ?? false,
        decorated: spec.decorated ?? true,
        resizable: spec.resizable ?? true,
        focusable: spec.focusable ?? true,
        skipTaskbar: spec.skipTaskbar ?? false,
        ignoreCursorEvents: spec.ignoreCursorEvents ?? false,
      }
      desktop.windows.set(spec.label, win)
      return win
    },
    monitorAt(x, y) {
      return desktop.monitors.find((m) => contains(m, x, y)) ?? null
    },
    monitorOf(label) {
      const win = desktop.windows.get(label)
      if (!win) return null
      const { x, y, width, height } = win.outer
      return desktop.monitorAt(x + Math.floor(width / 2), y + Math.floor(height / 2))
    },
  }
  for (const spec of options.windows ?? []) desktop.addWindow(spec)

  const primary = () => desktop.monitors.find((m) => m.primary) ?? desktop.monitors[0] ?? null
  const scaleOf = (win: FakeNativeWindow) => (desktop.monitorOf(win.label) ?? primary())?.scaleFactor ?? 1

  // A label that is not a text means the calling window, as in the program.
  const target = (args: Record<string, unknown>, caller: string): FakeNativeWindow => {
    const label = typeof args.label === 'string' ? args.label : caller
    const win = desktop.windows.get(label)
    if (!win) throw `window ${label} not found`
    return win
  }

  const inner = (win: FakeNativeWindow): FakeRect => ({
    x: win.outer.x + win.frame.left,
    y: win.outer.y + win.frame.top,
    width: Math.max(0, win.outer.width - win.frame.left - win.frame.right),
    height: Math.max(0, win.outer.height - win.frame.top - win.frame.bottom),
  })

  const windowCommand = (name: string, run: (win: FakeNativeWindow, args: Record<string, unknown>) => unknown) =>
    bus.handle(`plugin:window|${name}`, (args, caller) => run(target(args, caller), args))

  const flag = (name: string, key: keyof FakeNativeWindow) =>
    windowCommand(name, (win, args) => {
      if (typeof args.value !== 'boolean') throw 'missing boolean argument `value`'
      ;(win as unknown as Record<string, unknown>)[key] = args.value
      return null
    })

  const read = (name: string, get: (win: FakeNativeWindow) => unknown) => windowCommand(name, (win) => get(win))

  read('scale_factor', scaleOf)
  read('inner_position', (w) => ({ x: inner(w).x, y: inner(w).y }))
  read('outer_position', (w) => ({ x: w.outer.x, y: w.outer.y }))
  read('inner_size', (w) => ({ width: inner(w).width, height: inner(w).height }))
  read('outer_size', (w) => ({ width: w.outer.width, height: w.outer.height }))
  read('is_visible', (w) => w.visible)
  read('is_focused', (w) => w.focused)
  read('is_minimized', (w) => w.minimized)
  read('is_maximized', (w) => w.maximized)
  read('is_always_on_top', (w) => w.alwaysOnTop)
  read('is_decorated', (w) => w.decorated)
  read('is_resizable', (w) => w.resizable)
  read('title', (w) => w.title)
  read('current_monitor', (w) => {
    const m = desktop.monitorOf(w.label)
    return m ? monitorJson(m) : null
  })

  read('primary_monitor', () => {
    const m = primary()
    return m ? monitorJson(m) : null
  })
  bus.handle('plugin:window|available_monitors', () => desktop.monitors.map(monitorJson))
  bus.handle('plugin:window|monitor_from_point', (args) => {
    if (!finite(args.x) || !finite(args.y)) throw 'missing number arguments `x` and `y`'
    const m = desktop.monitorAt(args.x, args.y)
    return m ? monitorJson(m) : null
  })
  bus.handle('plugin:window|cursor_position', () => ({ ...desktop.cursor }))
  bus.handle('plugin:window|get_all_windows', () => [...desktop.windows.keys()])

  const change = (name: string, apply: (win: FakeNativeWindow) => void) =>
    windowCommand(name, (win) => {
      apply(win)
      return null
    })

  change('show', (w) => {
    w.visible = true
    w.minimized = false
  })
  change('hide', (w) => {
    w.visible = false
    w.focused = false
  })
  change('minimize', (w) => {
    w.minimized = true
    w.focused = false
  })
  change('maximize', (w) => {
    w.maximized = true
  })
  change('internal_toggle_maximize', (w) => {
    w.maximized = !w.maximized
  })
  windowCommand('set_focus', (w) => {
    for (const other of desktop.windows.values()) other.focused = false
    w.focused = w.focusable && w.visible
    return null
  })
  change('start_dragging', () => {})
  windowCommand('start_resize_dragging', (_w, args) => {
    if (typeof args.value !== 'string') throw 'missing string argument `value`'
    if (!RESIZE_DIRECTIONS.includes(args.value)) throw `unknown resize direction "${args.value}"`
    return null
  })
  windowCommand('close', (w) => {
    desktop.windows.delete(w.label)
    if (bus.labels().includes(w.label)) bus.close(w.label)
    return null
  })
  windowCommand('set_title', (w, args) => {
    if (typeof args.value !== 'string') throw 'missing string argument `value`'
    w.title = args.value
    return null
  })
  windowCommand('set_position', (w, args) => {
    const [x, y] = physicalPair(args, ['x', 'y'], scaleOf(w))
    w.outer = { ...w.outer, x, y }
    return null
  })
  windowCommand('set_size', (w, args) => {
    const [width, height] = physicalPair(args, ['width', 'height'], scaleOf(w))
    if (width < 0 || height < 0) throw 'a size cannot be negative'
    // The size asked for is the inner one; decorations come on top.
    w.outer = {
      ...w.outer,
      width: width + w.frame.left + w.frame.right,
      height: height + w.frame.top + w.frame.bottom,
    }
    return null
  })
  flag('set_always_on_top', 'alwaysOnTop')
  flag('set_decorations', 'decorated')
  flag('set_focusable', 'focusable')
  flag('set_skip_taskbar', 'skipTaskbar')
  flag('set_ignore_cursor_events', 'ignoreCursorEvents')

  bus.handle('plugin:app|name', () => desktop.app.name)
  bus.handle('plugin:app|version', () => desktop.app.version)
  bus.handle('plugin:app|identifier', () => desktop.app.identifier)

  return desktop
}
