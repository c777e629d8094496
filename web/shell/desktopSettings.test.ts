import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  DEFAULT_DESKTOP_PLIM_SETTINGS,
  DESKTOP_PLIM_SETTINGS_STORAGE_KEY,
  MAX_STORED_SETTINGS_LENGTH,
  applyPetScale,
  applyWindowOpacity,
  clampPetScale,
  loadDesktopPlimSettings,
  persistDesktopPlimSettings,
} from './desktopSettings'

function storageWith(value?: string) {
  const data = new Map<string, string>()
  if (value !== undefined) data.set(DESKTOP_PLIM_SETTINGS_STORAGE_KEY, value)
  return {
    data,
    getItem: (key: string) => data.get(key) ?? null,
    setItem: vi.fn((key: string, text: string) => void data.set(key, text)),
  }
}

afterEach(() => {
  vi.restoreAllMocks()
})

describe('loading the record', () => {
  it('gives the defaults without a stored entry', () => {
    expect(loadDesktopPlimSettings(storageWith())).toEqual({
      onlyShowSelf: false,
      position: 'bottomRight',
      windowOpacity: 100,
      petScale: 100,
      windowPassthrough: false,
      hoverAutoHide: false,
      alwaysShowChest: false,
      gameMode: false,
      autoGameModeOnFullscreen: true,
      launchAtLogin: false,
      showTaskbarIcon: true,
    })
  })

  it.each<[string, Record<string, unknown>, Partial<typeof DEFAULT_DESKTOP_PLIM_SETTINGS>]>([
    ['pet scale 250', { petScale: 250 }, { petScale: 200 }],
    ['pet scale 49.5', { petScale: 49.5 }, { petScale: 50 }],
    ['pet scale as text', { petScale: '120' }, { petScale: 100 }],
    ['onlyShowSelf 1', { onlyShowSelf: 1 }, { onlyShowSelf: false }],
    ['onlyShowSelf true', { onlyShowSelf: true }, { onlyShowSelf: true }],
    ['opacity 130 written by hand', { windowOpacity: 130 }, { windowOpacity: 100 }],
    ['opacity 37.5', { windowOpacity: 37.5 }, { windowOpacity: 37.5 }],
    ['opacity as text', { windowOpacity: '40' }, { windowOpacity: 100 }],
    ['a flag as text', { gameMode: 'yes', hoverAutoHide: true }, { gameMode: false, hoverAutoHide: true }],
    ['a flag off where the default is on', { showTaskbarIcon: false }, { showTaskbarIcon: false }],
    ['an unknown corner', { position: 'middle' }, { position: 'bottomRight' }],
    ['a known corner', { position: 'topLeft' }, { position: 'topLeft' }],
  ])('%s', (_case, stored, expected) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(loadDesktopPlimSettings(storageWith(JSON.stringify(stored)))).toEqual({ ...DEFAULT_DESKTOP_PLIM_SETTINGS, ...expected })
  })

  it.each([
    ['invalid JSON', '{"petScale":'],
    ['JSON null', 'null'],
    ['a list', '[1,2]'],
    ['a number', '42'],
    ['an oversized entry', JSON.stringify({ petScale: 150, pad: 'x'.repeat(MAX_STORED_SETTINGS_LENGTH) })],
  ])('%s gives the defaults', (_case, stored) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(loadDesktopPlimSettings(storageWith(stored))).toEqual(DEFAULT_DESKTOP_PLIM_SETTINGS)
  })

  it('gives the defaults when storage cannot be read', () => {
    const broken = {
      getItem: () => {
        throw new Error('SecurityError')
      },
      setItem: () => {},
    }
    expect(loadDesktopPlimSettings(broken)).toEqual(DEFAULT_DESKTOP_PLIM_SETTINGS)
  })

  it('drops retired keys, keeps unknown ones, and reports each bad entry once', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const storage = storageWith(JSON.stringify({ alwaysOnTop: true, petDockVisible: false, petScale: 120, extra: 1, gameMode: 'on' }))
    const loaded = loadDesktopPlimSettings(storage)
    expect(loaded).toEqual({ ...DEFAULT_DESKTOP_PLIM_SETTINGS, petScale: 120, extra: 1 })
    expect(Object.keys(loaded)).not.toContain('alwaysOnTop')
    loadDesktopPlimSettings(storage)
    expect(warn).toHaveBeenCalledTimes(1)
    expect(String(warn.mock.calls[0]![0])).toMatch(/^\[settings\] .*gameMode/)
    expect(String(warn.mock.calls[0]![0])).not.toContain('extra')
    storage.data.set(DESKTOP_PLIM_SETTINGS_STORAGE_KEY, '{"gameMode":"yes"}')
    loadDesktopPlimSettings(storage)
    expect(warn).toHaveBeenCalledTimes(2)
  })

  it('says nothing about a clean entry, or one with retired or newer keys', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    loadDesktopPlimSettings(storageWith(JSON.stringify({ ...DEFAULT_DESKTOP_PLIM_SETTINGS, alwaysOnTop: false, petTheme: 'dusk' })))
    expect(warn).not.toHaveBeenCalled()
  })
})

describe('saving the record', () => {
  it.each([
    [130, 100],
    [-5, 0],
    [55.5, 55.5],
  ])('writes opacity %s as %s', (opacity, written) => {
    const storage = storageWith()
    expect(persistDesktopPlimSettings({ windowOpacity: opacity }, storage).windowOpacity).toBe(written)
    expect(JSON.parse(storage.data.get(DESKTOP_PLIM_SETTINGS_STORAGE_KEY)!).windowOpacity).toBe(written)
  })

  it('writes exactly the eleven keys in their order, retired keys gone', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const storage = storageWith(JSON.stringify({ alwaysOnTop: true, gameMode: true, petScale: 300 }))
    const merged = persistDesktopPlimSettings({ hoverAutoHide: true }, storage)
    expect(Object.keys(JSON.parse(storage.data.get(DESKTOP_PLIM_SETTINGS_STORAGE_KEY)!))).toEqual([
      'onlyShowSelf',
      'position',
      'windowOpacity',
      'petScale',
      'windowPassthrough',
      'hoverAutoHide',
      'alwaysShowChest',
      'gameMode',
      'autoGameModeOnFullscreen',
      'showTaskbarIcon',
      'launchAtLogin',
    ])
    expect(merged).toMatchObject({ gameMode: true, hoverAutoHide: true, petScale: 200 })
    expect(loadDesktopPlimSettings(storage)).toEqual(merged)
  })

  it('writes back the keys a newer version stored, unchanged and after its own', () => {
    const newer = '{"petTheme":"dusk","petScale":120,"__proto__":{"gameMode":true},"alwaysOnTop":true,"trail":{"on":true,"colors":[1,2]}}'
    const storage = storageWith(newer)
    persistDesktopPlimSettings({ hoverAutoHide: true }, storage)
    persistDesktopPlimSettings({ petScale: 150 }, storage)
    const written = storage.data.get(DESKTOP_PLIM_SETTINGS_STORAGE_KEY)!
    const record = JSON.parse(written)
    expect(Object.keys(record).slice(11)).toEqual(['petTheme', '__proto__', 'trail'])
    expect(record).toMatchObject({ petTheme: 'dusk', trail: { on: true, colors: [1, 2] }, petScale: 150, hoverAutoHide: true, gameMode: false })
    expect(written).toContain('"__proto__":{"gameMode":true}')
    expect(record).not.toHaveProperty('alwaysOnTop')
    // Kept as data: nothing of it leaks into this version's settings.
    expect(Object.getPrototypeOf(loadDesktopPlimSettings(storage))).toBe(Object.prototype)
  })

  it('keeps the stored opacity when the patch holds no number', () => {
    const storage = storageWith(JSON.stringify({ windowOpacity: 40 }))
    expect(persistDesktopPlimSettings({ windowOpacity: Number.NaN }, storage).windowOpacity).toBe(40)
  })

  it('passes a storage write failure to the caller and leaves the entry as it was', () => {
    const storage = storageWith('{"petScale":120}')
    storage.setItem.mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError')
    })
    expect(() => persistDesktopPlimSettings({ petScale: 150 }, storage)).toThrow('quota')
    expect(storage.data.get(DESKTOP_PLIM_SETTINGS_STORAGE_KEY)).toBe('{"petScale":120}')
  })
})

describe('scale and opacity helpers', () => {
  it.each([
    [100, 100],
    [150.5, 151],
    [149.5, 150],
    [49.4, 50],
    [1e308, 200],
    [-3, 50],
    [Number.NaN, 100],
    [Number.POSITIVE_INFINITY, 100],
    ['120', 100],
    [null, 100],
  ])('clampPetScale(%s) = %s', (value, expected) => {
    expect(clampPetScale(value)).toBe(expected)
  })

  it('sets the page variables, clamped', () => {
    const root = document.createElement('div')
    applyWindowOpacity(130, root)
    applyPetScale(49, root)
    expect(root.style.getPropertyValue('--window-opacity')).toBe('1')
    expect(root.style.getPropertyValue('--pet-scale')).toBe('0.5')
    applyWindowOpacity(35, root)
    expect(root.style.getPropertyValue('--window-opacity')).toBe('0.35')
  })
})
