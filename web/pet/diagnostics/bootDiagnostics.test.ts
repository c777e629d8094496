import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createBridge, setBridge, type Bridge } from '../../shell/bridge'
import { createFakeBus, type FakeBus } from '../../shell/bus.fake'
import { installFakeDesktop, type FakeMonitorSpec } from '../../shell/busDesktop.fake'
import { DEFAULT_DESKTOP_PLIM_SETTINGS } from '../../shell/desktopSettings'
import { collectBootDiagnostics, resetBootDiagnosticsForTests, runBootDiagnostics, type BootDiagnosticsDeps } from './bootDiagnostics'
import { displayFingerprint, listDisplaysPrimaryFirst } from '../../models/desktop/displayList'

const BOOT_RECORD = {
  cpu: { logical_cores: 8, model: 'Test CPU', physical_cores: 4 },
  display_names: [
    { device_name: 'right', name: 'DELL U2720Q' },
    { device_name: 'right', name: 'Second Name' },
  ],
  gpus: [
    { active_renderer: null, dedicated_vram_mib: 0, driver: null, index: 1, name: '', software: false, source: 'drm_enumeration', vendor: 'unknown' },
  ],
  memory: { available_mib: 7967, total_mib: 15935 },
  runtime: { webview_version: '102.0.5005.177' },
  system: {
    default_browser_http: 'Firefox ESR',
    default_browser_https: null,
    os: 'Linux',
    preferred_language: 'de-DE',
    process_arch: 'x64',
    system_arch: 'x64',
    version: '6.1.0',
  },
}

const TWO_MONITORS: FakeMonitorSpec[] = [
  { name: 'right', x: 1920, y: 0, width: 1920, height: 1080, workArea: { x: 1920, y: 0, width: 1920, height: 1048 } },
  { name: 'left', x: 0, y: 0, width: 1920, height: 1080, primary: true, scaleFactor: 1.5 },
]

interface Harness {
  bus: FakeBus
  bridge: Bridge
  lines: () => string[]
  levels: () => string[]
  deps: BootDiagnosticsDeps
  loggedIn: { value: boolean }
  order: string[]
}

function harness(options: { record?: unknown | 'never'; cookie?: string | null; monitors?: FakeMonitorSpec[] } = {}): Harness {
  const bus = createFakeBus()
  installFakeDesktop(bus, {
    monitors: options.monitors ?? TWO_MONITORS,
    windows: [{ label: 'main', x: 1920, y: 0, width: 1920, height: 1080 }],
    app: { name: 'Nolu Moxle', version: '1.2.3', identifier: 'com.fendral.nolumoxle.global' },
  })
  bus.handle('plugin:app|framework_version', () => '6.4.2')
  bus.handle('write_app_log', () => null)
  bus.handle('get_boot_diagnostics', () =>
    options.record === 'never' ? new Promise(() => {}) : options.record === undefined ? BOOT_RECORD : options.record,
  )
  const bridge = createBridge(bus.window('main'))
  setBridge(bridge)
  const loggedIn = { value: false }
  const order: string[] = []
  const cookie = options.cookie === undefined ? null : options.cookie
  const deps: BootDiagnosticsDeps = {
    bridge,
    isLoggedIn: () => loggedIn.value,
    nickname: () => '  Ada  ',
    cuid: () => '',
    hydrateLocalClickCountFromDisk: async () => {
      order.push('hydrate')
    },
    bootstrapAuthIfInfoToken: async () => {
      order.push('bootstrap')
      loggedIn.value = true
      return true
    },
    queryLaunchAtLogin: async () => true,
    isAppUpdaterEnabled: () => false,
    loadSettings: () => ({ ...DEFAULT_DESKTOP_PLIM_SETTINGS, petScale: 120, launchAtLogin: true }),
    getCookie: (name) => (name === 'infoToken' ? cookie : null),
    locale: () => 'en',
    userAgent: () => 'Mozilla/5.0 QtWebEngine/6.4.2',
    randomId: () => 'session-1',
  }
  const logCalls = () => bus.callsTo('write_app_log')
  return {
    bus,
    bridge,
    deps,
    loggedIn,
    order,
    lines: () => logCalls().map((c) => String(c.args.message)),
    levels: () => logCalls().map((c) => String(c.args.level)),
  }
}

beforeEach(() => {
  resetBootDiagnosticsForTests()
})

afterEach(() => {
  vi.useRealTimers()
  setBridge(null)
})

describe('boot diagnostics', () => {
  it('writes the whole block in order from the native record and the desktop', async () => {
    const h = harness()
    await expect(runBootDiagnostics(h.deps)).resolves.toBe(true)
    expect(h.lines()).toEqual([
      '[APP] event=boot session="session-1" version="1.2.3" product="Nolu Moxle" bundle="com.fendral.nolumoxle.global" mode="release" build_mode="global-prod" locale="en" timestamp_timezone="UTC"',
      '[RUNTIME] event=boot framework_version="6.4.2" always_on_top_policy=true updater_enabled=false user_agent="Mozilla/5.0 QtWebEngine/6.4.2"',
      '[SETTINGS] event=boot group="appearance" opacity_percent=100 pet_scale_percent=120 hover_transparent=false always_show_chest=false',
      '[SETTINGS] event=boot group="interaction" drag_disabled=false game_mode=false',
      '[SETTINGS] event=boot group="window" show_taskbar_icon=true position_preset="bottomRight"',
      '[SETTINGS] event=boot group="startup" launch_at_login_saved=true launch_at_login_actual=true',
      '[SYSTEM] event=boot default_browser_http="Firefox ESR" default_browser_https=unknown os="Linux" preferred_language="de-DE" process_arch="x64" system_arch="x64" version="6.1.0"',
      '[RUNTIME] event=boot webview_version="102.0.5005.177"',
      '[CPU] event=boot logical_cores=8 model="Test CPU" physical_cores=4',
      '[MEMORY] event=boot available_mib=7967 total_mib=15935',
      '[GPU] event=boot count=1 active_renderer=unknown',
      '[GPU] event=boot active_renderer=unknown dedicated_vram_mib=0 driver=unknown index=1 name=unknown software=false source="drm_enumeration" vendor="unknown"',
      '[DISPLAY] event=boot count=2 current=2 primary=1 window_bounds_px="1920,0,1920x1080"',
      '[DISPLAY] event=boot index=1 name=unknown device_name="left" primary=true current=false bounds_px="0,0,1920x1080" work_area_px="0,0,1920x1080" scale=1.5',
      '[DISPLAY] event=boot index=2 name="DELL U2720Q / Second Name" device_name="right" primary=false current=true bounds_px="1920,0,1920x1080" work_area_px="1920,0,1920x1048" scale=1',
      '[AUTH] event=boot logged_in=false nickname="-" cuid="-"',
    ])
    expect(new Set(h.levels())).toEqual(new Set(['info']))
  })

  it('falls back for every part of a record that does not arrive within 4000 ms', async () => {
    vi.useFakeTimers()
    const h = harness({ record: 'never' })
    let done = false
    void runBootDiagnostics(h.deps).then(() => {
      done = true
    })
    await vi.advanceTimersByTimeAsync(3999)
    expect(h.lines().some((l) => l.startsWith('[SYSTEM]'))).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    await vi.waitFor(() => expect(done).toBe(true))
    const lines = h.lines()
    expect(lines).toContain('[SYSTEM] event=boot status="unavailable_or_timeout"')
    expect(lines).toContain('[RUNTIME] event=boot webview_version=unknown')
    expect(lines).toContain('[CPU] event=boot status="unavailable_or_timeout"')
    expect(lines).toContain('[MEMORY] event=boot status="unavailable_or_timeout"')
    expect(lines).toContain('[GPU] event=boot status="unavailable_or_timeout" active_renderer=unknown')
    const monitorLines = lines.filter((l) => l.startsWith('[DISPLAY] event=boot index='))
    expect(monitorLines).toHaveLength(2)
    for (const l of monitorLines) expect(l).toContain(' name=unknown ')
  })

  it('restores the click count before the login bootstrap and reports the login after it', async () => {
    const h = harness({ cookie: 'secret-token-value' })
    await runBootDiagnostics(h.deps)
    expect(h.order).toEqual(['hydrate', 'bootstrap'])
    expect(h.lines().at(-1)).toBe('[AUTH] event=boot logged_in=true nickname="Ada" cuid="-"')
    for (const line of h.lines()) expect(line).not.toContain('secret-token-value')
  })

  it('leaves a signed-in page and a page without a token alone', async () => {
    for (const [cookie, signedIn] of [
      ['token', true],
      [null, false],
    ] as const) {
      const h = harness({ cookie })
      h.loggedIn.value = signedIn
      await runBootDiagnostics(h.deps)
      expect(h.order).toEqual([])
    }
  })

  it('replaces a failing group by its failure line and goes on', async () => {
    const h = harness({ cookie: 'token' })
    h.deps.loadSettings = () => {
      throw new Error('storage broken')
    }
    h.deps.bootstrapAuthIfInfoToken = () => Promise.reject(new Error('network down'))
    h.deps.bridge = {
      ...h.bridge,
      getCurrentWindow: () => {
        throw new Error('no window')
      },
    } as Bridge
    await expect(runBootDiagnostics(h.deps)).resolves.toBe(true)
    const lines = h.lines()
    expect(lines.filter((l) => l.startsWith('[SETTINGS]'))).toEqual(['[SETTINGS] event=boot status="collection_failed"'])
    expect(lines.filter((l) => l.startsWith('[DISPLAY]'))).toEqual(['[DISPLAY] event=boot status="collection_failed"'])
    expect(lines.at(-1)).toBe('[AUTH] event=boot status="bootstrap_failed"')
    const levels = h.levels()
    expect(lines.map((l, i) => [l.slice(0, l.indexOf(']') + 1), levels[i]]).filter(([, level]) => level === 'warn')).toEqual([
      ['[SETTINGS]', 'warn'],
      ['[DISPLAY]', 'warn'],
      ['[AUTH]', 'warn'],
    ])
  })

  it('writes the autostart as unknown when its query fails or outlasts 2000 ms', async () => {
    vi.useFakeTimers()
    const h = harness()
    h.deps.queryLaunchAtLogin = () => new Promise(() => {})
    const run = runBootDiagnostics(h.deps)
    await vi.advanceTimersByTimeAsync(2000)
    await vi.advanceTimersByTimeAsync(0)
    await run
    expect(h.lines()).toContain('[SETTINGS] event=boot group="startup" launch_at_login_saved=true launch_at_login_actual=unknown')
  })

  it('writes the block once however often the page calls it', async () => {
    const h = harness()
    const first = collectBootDiagnostics(h.deps)
    const second = collectBootDiagnostics(h.deps)
    expect(second).toBe(first)
    await expect(first).resolves.toBe(true)
    await collectBootDiagnostics(h.deps)
    expect(h.lines().filter((l) => l.startsWith('[APP]'))).toHaveLength(1)
  })

  it('does nothing outside the native shell', async () => {
    const deps = harness().deps
    deps.bridge = createBridge(null)
    await expect(collectBootDiagnostics(deps)).resolves.toBe(true)
    resetBootDiagnosticsForTests()
  })
})

describe('display list', () => {
  it('rotates the framework order so that the primary monitor comes first', async () => {
    const bus = createFakeBus()
    installFakeDesktop(bus, {
      monitors: [
        { name: 'a', x: -1920, y: 0, width: 1920, height: 1080 },
        { name: 'b', x: 0, y: -1080, width: 1920, height: 1080 },
        { name: 'p', x: 0, y: 0, width: 2560, height: 1440, primary: true },
        { name: 'c', x: 2560, y: 0, width: 1280, height: 1024 },
      ],
      windows: [{ label: 'main' }],
    })
    const list = await listDisplaysPrimaryFirst(createBridge(bus.window('main')))
    expect(list.map((m) => m.name)).toEqual(['p', 'c', 'a', 'b'])
    expect(list.map(displayFingerprint)).toEqual(['0,0,2560,1440', '2560,0,1280,1024', '-1920,0,1920,1080', '0,-1080,1920,1080'])
  })
})
