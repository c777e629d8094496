import { afterEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { DEFAULT_DESKTOP_PLIM_SETTINGS, type DesktopPlimSettings } from '../../shell/desktopSettings'
import { createSettingsValues, type SettingsValueDeps, type SettingsValuesModel } from './settingsValues'

interface Fake {
  log: string[]
  writes: Array<Record<string, unknown>>
  task: { enabled: boolean | null; failSet: boolean }
  model: SettingsValuesModel
}

const flush = async () => {
  for (let i = 0; i < 5; i += 1) {
    await nextTick()
    await Promise.resolve()
  }
}

const models: SettingsValuesModel[] = []
afterEach(() => {
  for (const model of models.splice(0)) model.stop()
  vi.restoreAllMocks()
})

function fake(stored: Partial<DesktopPlimSettings> = {}, task: Fake['task'] = { enabled: false, failSet: false }): Fake {
  const log: string[] = []
  const writes: Array<Record<string, unknown>> = []
  const emitter = (name: string) => async (value: unknown) => void log.push(`${name} ${value}`)
  const deps: SettingsValueDeps = {
    load: () => ({ ...DEFAULT_DESKTOP_PLIM_SETTINGS, ...stored }),
    persist: (values) => void writes.push({ ...values }),
    applyOpacity: (percent) => void log.push(`apply-opacity ${percent}`),
    emitOpacity: emitter('opacity'),
    emitPetScale: emitter('pet-scale'),
    emitPassthrough: emitter('passthrough'),
    emitHoverAutoHide: emitter('hover'),
    emitAlwaysShowChest: emitter('chest'),
    emitGameMode: emitter('game-mode'),
    emitTaskbarIcon: emitter('taskbar'),
    applyMainWindowPosition: async (position, apply) => void log.push(`position ${position} ${apply}`),
    emitMainWindowLayout: async (reason) => void log.push(`layout ${reason}`),
    trackToggle: (name, on) => void log.push(`track ${name} ${on ? '0' : '1'}`),
    queryLaunchAtLogin: async () => task.enabled,
    syncLaunchAtLogin: async (enabled) => {
      log.push(`autostart ${enabled}`)
      if (task.failSet && enabled) throw new Error('task refused')
      task.enabled = enabled
    },
    toast: (key) => void log.push(`toast ${key}`),
  }
  const model = createSettingsValues(deps)
  models.push(model)
  return { log, writes, task, model }
}

async function opened(f: Fake): Promise<Fake> {
  await f.model.open()
  await flush()
  f.log.length = 0
  f.writes.length = 0
  return f
}

describe('the settings change rule', () => {
  it.each([
    ['windowPassthrough', true, ['track drag_disable 0', 'passthrough true']],
    ['hoverAutoHide', true, ['track hover_transparent 0', 'hover true']],
    ['alwaysShowChest', true, ['track always_show_reward 0', 'chest true']],
    ['gameMode', true, ['track game_mode 0', 'game-mode true']],
    ['showTaskbarIcon', false, ['track show_icon 1', 'taskbar false']],
    ['autoGameModeOnFullscreen', false, []],
    ['windowOpacity', 40, ['apply-opacity 40', 'opacity 40']],
    ['petScale', 150, ['pet-scale 150']],
    ['position', 'topLeft', ['position topLeft true', 'layout corner-applied']],
  ] as const)('%s: writes all ten values and does its part', async (key, value, expected) => {
    const f = await opened(fake())
    ;(f.model.values as Record<string, unknown>)[key] = value
    await flush()
    expect(f.log).toEqual(expected)
    expect(f.writes).toHaveLength(1)
    expect(Object.keys(f.writes[0]!).sort()).toEqual(Object.keys(DEFAULT_DESKTOP_PLIM_SETTINGS).filter((k) => k !== 'onlyShowSelf').sort())
    expect(f.writes[0]![key]).toBe(value)
  })

  it('a value set back before the change is handled does nothing', async () => {
    const f = await opened(fake())
    f.model.values.gameMode = true
    f.model.values.gameMode = false
    await flush()
    expect(f.log).toEqual([])
    expect(f.writes).toEqual([])
  })

  it('a pet scale out of range is clamped and handled as its own change', async () => {
    const f = await opened(fake())
    f.model.values.petScale = 250.4
    await flush()
    expect(f.model.values.petScale).toBe(200)
    expect(f.log).toEqual(['pet-scale 200'])
    expect(f.writes.map((w) => w.petScale)).toEqual([200])
  })

  it('every slider value is its own change, the last one carrying 40', async () => {
    const f = await opened(fake())
    for (const percent of [90, 70, 40]) {
      f.model.values.windowOpacity = percent
      await flush()
    }
    expect(f.log.filter((l) => l.startsWith('opacity'))).toEqual(['opacity 90', 'opacity 70', 'opacity 40'])
    expect(f.writes.map((w) => w.windowOpacity)).toEqual([90, 70, 40])
  })

  it.each([
    ['gameMode', true, []],
    ['windowPassthrough', true, []],
    ['hoverAutoHide', true, []],
    ['alwaysShowChest', true, []],
    ['petScale', 321, []],
    ['windowOpacity', 33.6, ['apply-opacity 34']],
  ] as const)('a broadcast %s follows without writing, tracking or emitting', async (key, value, expected) => {
    const f = await opened(fake())
    ;(f.model.receivers[key] as (v: unknown) => void)(value)
    await flush()
    expect(f.log).toEqual(expected)
    expect(f.writes).toEqual([])
    expect(f.model.values[key]).toBe(key === 'petScale' ? 200 : key === 'windowOpacity' ? 34 : true)
  })

  it.each([
    ['gameMode', [true, false], true, ['track game_mode 0', 'game-mode true']],
    ['windowPassthrough', [true, false], true, ['track drag_disable 0', 'passthrough true']],
    ['windowOpacity', [40, 100], 60, ['apply-opacity 60', 'opacity 60']],
  ] as const)('two broadcasts of %s that undo each other before they are handled leave the next own change whole', async (key, broadcasts, own, expected) => {
    const f = await opened(fake())
    const receive = f.model.receivers[key] as (v: unknown) => void
    for (const value of broadcasts) receive(value)
    await flush()
    expect(f.log).toEqual([])
    ;(f.model.values as Record<string, unknown>)[key] = own
    await flush()
    expect(f.log).toEqual(expected)
    expect(f.writes.map((w) => w[key])).toEqual([own])
  })

  it.each([
    ['windowOpacity', [99, 98, 97], ['opacity 99', 'opacity 98', 'opacity 97']],
    ['petScale', [110, 120, 130], ['pet-scale 110', 'pet-scale 120', 'pet-scale 130']],
    ['gameMode', [true, false, true], ['game-mode true', 'game-mode false', 'game-mode true']],
  ] as const)("this window's own %s broadcasts heard back after newer changes turn nothing back", async (key, changes, sent) => {
    const f = await opened(fake())
    const values = f.model.values as Record<string, unknown>
    const receive = f.model.receivers[key] as (v: unknown) => void
    values[key] = changes[0]
    await flush()
    values[key] = changes[1]
    await flush()
    // The first one comes back only now, on a busy machine.
    receive(changes[0])
    await flush()
    expect(values[key]).toBe(changes[1])
    values[key] = changes[2]
    await flush()
    receive(changes[1])
    receive(changes[2])
    await flush()
    expect(values[key]).toBe(changes[2])
    expect(f.log.filter((l) => !l.startsWith('apply-opacity') && !l.startsWith('track'))).toEqual(sent)
    expect(f.writes.map((w) => w[key])).toEqual(changes)
  })

  it("another window's broadcast still applies between this window's own ones", async () => {
    const f = await opened(fake())
    f.model.values.windowOpacity = 90
    await flush()
    f.model.receivers.windowOpacity(60)
    await flush()
    f.model.receivers.windowOpacity(90)
    await flush()
    expect(f.model.values.windowOpacity).toBe(60)
  })

  it("after a broadcast the user's own next change is handled in full again", async () => {
    const f = await opened(fake())
    f.model.receivers.gameMode(true)
    await flush()
    f.model.values.gameMode = false
    await flush()
    expect(f.log).toEqual(['track game_mode 1', 'game-mode false'])
    expect(f.writes).toHaveLength(1)
  })

  it('launch at login: a failed creation toasts, returns to the real state and stores false', async () => {
    const f = await opened(fake({}, { enabled: false, failSet: true }))
    f.model.values.launchAtLogin = true
    await flush()
    await flush()
    expect(f.log).toEqual([
      'track app_open_on_system_start 0',
      'autostart true',
      'toast setting_autostart_fail',
      'track app_open_on_system_start 1',
      'autostart false',
    ])
    expect(f.model.values.launchAtLogin).toBe(false)
    expect(f.writes.at(-1)!.launchAtLogin).toBe(false)
    expect(f.model.state.autostartBusy).toBe(false)
  })
})

describe('opening the settings tab', () => {
  it('stored on with the task missing: shows off, rewrites false, tracks "1" and deletes the task again', async () => {
    const f = fake({ launchAtLogin: true }, { enabled: null, failSet: false })
    await f.model.open()
    await flush()
    expect(f.model.values.launchAtLogin).toBe(false)
    expect(f.log).toEqual(['apply-opacity 100', 'track app_open_on_system_start 1', 'autostart false', 'position bottomRight false'])
    expect(f.writes.at(-1)!.launchAtLogin).toBe(false)
  })

  it('loaded values that differ from the defaults are written and sent again, not tracked', async () => {
    const f = fake({ gameMode: true, windowOpacity: 60, position: 'topRight', petScale: 120 })
    await f.model.open()
    await flush()
    expect(f.log.filter((l) => l.startsWith('track'))).toEqual([])
    expect(f.log).toEqual(
      expect.arrayContaining(['game-mode true', 'opacity 60', 'pet-scale 120', 'position topRight true', 'layout corner-applied', 'position topRight false']),
    )
    expect(f.log.at(-1)).toBe('position topRight false')
  })

  it('a failing placement only reaches the console, without a layout event', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const f = fake({ position: 'topLeft' })
    const failing = createSettingsValues({
      load: () => ({ ...DEFAULT_DESKTOP_PLIM_SETTINGS, position: 'topLeft' }),
      persist: () => {},
      applyOpacity: () => {},
      emitOpacity: async () => {},
      emitPetScale: async () => {},
      emitPassthrough: async () => {},
      emitHoverAutoHide: async () => {},
      emitAlwaysShowChest: async () => {},
      emitGameMode: async () => {},
      emitTaskbarIcon: async () => {},
      applyMainWindowPosition: () => Promise.reject(new Error('no window')),
      emitMainWindowLayout: async () => void f.log.push('layout'),
      trackToggle: () => {},
      queryLaunchAtLogin: async () => false,
      syncLaunchAtLogin: async () => {},
      toast: () => {},
    })
    models.push(failing)
    await failing.open()
    await flush()
    expect(f.log).toEqual([])
    expect(error).toHaveBeenCalledWith('应用设置失败:', expect.any(Error))
  })
})
