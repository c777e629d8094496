import { afterEach, describe, expect, it, vi } from 'vitest'
import { createBridge, setBridge } from './bridge'
import { createFakeBus } from './fakeBus'
import { listenSettingsLocale, listenSettingsOpacity, listenSettingsPetScale } from './settingsBroadcast'
import { syncWindowTitleFromI18n } from './windowTitle'

afterEach(() => {
  setBridge(null)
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
