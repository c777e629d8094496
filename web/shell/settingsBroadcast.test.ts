import { afterEach, describe, expect, it, vi } from 'vitest'
import { createBridge, setBridge } from './bridge'
import { createFakeBus } from './bus.fake'
import {
  applyAppLocaleLocally,
  emitDisplaySwitched,
  emitSettingsGameMode,
  emitSettingsOpacity,
  emitSettingsPassthrough,
  emitSettingsTaskbarIcon,
  listenDisplaySwitched,
  listenSettingsAlwaysShowChest,
  listenSettingsGameMode,
  listenSettingsHoverAutoHide,
  listenSettingsLocale,
  listenSettingsOpacity,
  listenSettingsPassthrough,
  listenSettingsPetScale,
  listenSettingsPetScaleDrag,
  listenSettingsTaskbarIcon,
  setAppLocale,
} from './settingsBroadcast'
import { syncWindowTitleFromI18n } from './windowTitle'

afterEach(() => {
  setBridge(null)
  localStorage.clear()
  vi.restoreAllMocks()
})

describe('settings listeners', () => {
  it('pass on usable values only', async () => {
    const bus = createFakeBus()
    setBridge(createBridge(bus.window('panel')))
    const heard: unknown[] = []
    await listenSettingsOpacity((v) => heard.push(['opacity', v]))
    await listenSettingsPetScale((v) => heard.push(['scale', v]))
    await listenSettingsLocale((v) => heard.push(['locale', v]))
    const sender = createBridge(bus.window('main'))
    for (const payload of [{ opacityPercent: '40' }, { opacityPercent: 'x' }, { opacityPercent: null }, null, { opacityPercent: 75 }]) {
      await sender.emit('plim-settings-opacity', payload)
    }
    for (const payload of [{ petScale: 1e400 }, { petScale: 150 }]) await sender.emit('plim-settings-pet-scale', payload)
    for (const payload of [{ locale: '' }, { locale: 3 }, {}, { locale: 'zh' }]) await sender.emit('plim-settings-locale', payload)
    await bus.idle()
    expect(heard).toEqual([
      ['opacity', 40],
      ['opacity', 75],
      ['scale', 150],
      ['locale', 'zh'],
    ])
  })
})

describe('window title', () => {
  it('does nothing when the window list cannot be read', async () => {
    const bus = createFakeBus()
    bus.handle('plugin:window|get_all_windows', () => {
      throw 'not allowed'
    })
    setBridge(createBridge(bus.window('about')))
    await syncWindowTitleFromI18n((key) => key)
    expect(bus.callsTo('plugin:window|set_title')).toEqual([])
  })

  it('logs a refused title and goes on', async () => {
    const bus = createFakeBus()
    bus.handle('plugin:window|get_all_windows', () => ['main'])
    bus.handle('plugin:window|set_title', () => {
      throw 'command plugin:window|set_title not allowed on window "about"'
    })
    setBridge(createBridge(bus.window('about')))
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await expect(syncWindowTitleFromI18n((key) => key)).resolves.toBeUndefined()
    expect(warn).toHaveBeenCalledWith('[window-title] setTitle failed', expect.stringContaining('not allowed'))
  })
})

describe('every settings event', () => {
  it('reaches every window, the sender included, with the listener normalisation', async () => {
    const bus = createFakeBus()
    const heard: Array<[string, string, unknown]> = []
    for (const label of ['main', 'panel']) {
      setBridge(createBridge(bus.window(label)))
      await listenSettingsPassthrough((v) => heard.push([label, 'passthrough', v]))
      await listenSettingsGameMode((v) => heard.push([label, 'gameMode', v]))
      await listenSettingsHoverAutoHide((v) => heard.push([label, 'hover', v]))
      await listenSettingsAlwaysShowChest((v) => heard.push([label, 'chest', v]))
      await listenSettingsPetScaleDrag((v) => heard.push([label, 'drag', v]))
      await listenSettingsTaskbarIcon((v) => heard.push([label, 'taskbar', v]))
      await listenDisplaySwitched((v) => heard.push([label, 'display', v]))
    }
    setBridge(createBridge(bus.window('panel')))
    await emitSettingsPassthrough(true)
    await emitSettingsGameMode(false)
    await emitSettingsTaskbarIcon(true)
    await emitDisplaySwitched({ fromFingerprint: '0,0,1920,1080', toFingerprint: '1920,0,2560,1440' })
    const raw = createBridge(bus.window('native'))
    await raw.emit('plim-settings-hover-auto-hide', { enabled: 'true' })
    await raw.emit('plim-settings-always-show-chest', null)
    await raw.emit('plim-settings-pet-scale-drag', { active: true })
    await raw.emit('plim-display-switched', { fromFingerprint: 7 })
    await bus.idle()
    const main = heard.filter(([label]) => label === 'main').map(([, name, value]) => [name, value])
    expect(main).toEqual([
      ['passthrough', true],
      ['gameMode', false],
      ['taskbar', true],
      ['display', { fromFingerprint: '0,0,1920,1080', toFingerprint: '1920,0,2560,1440' }],
      ['hover', false],
      ['chest', false],
      ['drag', true],
      ['display', { fromFingerprint: null, toFingerprint: '' }],
    ])
    expect(heard.filter(([label]) => label === 'panel')).toHaveLength(main.length)
  })

  it('rejects to the caller when the bus refuses the emit', async () => {
    const bus = createFakeBus()
    bus.setPermission((_label, command) => command !== 'plugin:event|emit')
    setBridge(createBridge(bus.window('panel')))
    await expect(emitSettingsOpacity(50)).rejects.toContain('not allowed')
  })
})

describe('language broadcast', () => {
  it('applies and stores a selectable locale here, broadcasts it, and receivers apply it without sending it on', async () => {
    const bus = createFakeBus()
    const applied: Record<string, string[]> = { panel: [], main: [] }
    setBridge(createBridge(bus.window('main')))
    await listenSettingsLocale((locale) => applyAppLocaleLocally(locale, (next) => applied.main!.push(next)))
    setBridge(createBridge(bus.window('panel')))
    await setAppLocale('jp', (next) => applied.panel!.push(next))
    await bus.idle()
    expect(applied).toEqual({ panel: ['jp'], main: ['jp'] })
    expect(localStorage.getItem('nolumoxle-locale')).toBe('jp')
    expect(bus.callsTo('plugin:event|emit').map((c) => [c.label, c.args.payload])).toEqual([['panel', { locale: 'jp' }]])
  })

  it('broadcasts "zh" without applying it anywhere', async () => {
    const bus = createFakeBus()
    const applied: string[] = []
    setBridge(createBridge(bus.window('main')))
    await listenSettingsLocale((locale) => applyAppLocaleLocally(locale, (next) => applied.push(next)))
    setBridge(createBridge(bus.window('panel')))
    await setAppLocale('zh', (next) => applied.push(next))
    await bus.idle()
    expect(applied).toEqual([])
    expect(bus.callsTo('plugin:event|emit')).toHaveLength(1)
  })
})
