import { afterEach, describe, expect, it, vi } from 'vitest'
import { createBridge, setBridge } from '../shell/bridge'
import { DESKTOP_PLIM_SETTINGS_STORAGE_KEY } from '../shell/desktopSettings'
import { createFakeBus } from '../shell/bus.fake'
import { messages } from '../shell/messages'
import { getNativeMenuLabels, setPetDockVisibleForNativeMenu, substituteToggleKey, syncNativeMenuLocale, syncTaskbarIcon } from './nativeMenu'

afterEach(() => {
  setBridge(null)
  setPetDockVisibleForNativeMenu(true)
  localStorage.clear()
  vi.restoreAllMocks()
})

const english = (key: string) => messages.en![key] ?? key
const chinese = (key: string) => messages.zh![key] ?? key

describe('toggle-key substitution', () => {
  it.each([
    ['Hide Desktop Pet (F9)', '', 'Hide Desktop Pet'],
    ['Hide Desktop Pet (F9)', 'Ctrl+F10', 'Hide Desktop Pet (Ctrl+F10)'],
    ['隐藏桌宠(F9)', '', '隐藏桌宠'],
    ['隐藏桌宠（ F9 ）', '', '隐藏桌宠'],
    ['Show (F9)', 'F9', 'Show (F9)'],
  ])('%j with %j → %j', (text, toggle, expected) => {
    expect(substituteToggleKey(text, toggle)).toBe(expected)
  })
})

describe('menu labels', () => {
  it('come from the current language, the game-mode entry from the settings row', () => {
    const labels = getNativeMenuLabels('F9', chinese)
    expect(labels).toMatchObject({ openBag: '背包', hidePet: '隐藏桌宠(F9)', gameMode: '游戏模式', dockSettings: '设置', trayOpenSettings: '设置' })
    expect(labels.trayTooltip).toBe('Nolu Moxle')
    expect(getNativeMenuLabels('', english).showPet).toBe('Show Desktop Pet')
  })
})

describe('menu sync', () => {
  function bus() {
    const fake = createFakeBus()
    fake.handle('get_app_shortcuts', () => ({
      gameMode: { modifiers: 0, key: 118 },
      switchScreen: { modifiers: 0, key: 119 },
      togglePet: { modifiers: 2, key: 121 },
    }))
    fake.handle('sync_native_menu', () => null)
    setBridge(createBridge(fake.window('main')))
    return fake
  }

  it('sends the labels with the hotkey text and the stored values', async () => {
    const fake = bus()
    localStorage.setItem(DESKTOP_PLIM_SETTINGS_STORAGE_KEY, JSON.stringify({ windowOpacity: 40.4, petScale: 150, gameMode: true, windowPassthrough: true }))
    setPetDockVisibleForNativeMenu(false)
    await syncNativeMenuLocale()
    const [call] = fake.callsTo('sync_native_menu')
    expect(call!.args).toMatchObject({ petDockVisible: false, petScale: 150, windowOpacity: 40, windowPassthrough: true, gameMode: true })
    expect((call!.args.labels as Record<string, string>).hidePet).toMatch(/\(Ctrl\+F10\)$/)
    await syncNativeMenuLocale(260)
    expect(fake.callsTo('sync_native_menu')[1]!.args.petScale).toBe(200)
  })

  it('logs and counts a failure and resolves', async () => {
    const fake = bus()
    fake.handle('sync_native_menu', () => {
      throw 'menu build failed'
    })
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await expect(syncNativeMenuLocale()).resolves.toBeUndefined()
    expect(warn).toHaveBeenCalledWith('[native-menu] sync failed', 'menu build failed')
  })

  it('shows or hides the taskbar button and survives a refusal', async () => {
    const fake = bus()
    fake.handle('set_main_skip_taskbar', () => null)
    await syncTaskbarIcon(false)
    expect(fake.callsTo('set_main_skip_taskbar')[0]!.args).toEqual({ skip: true })
    fake.handle('set_main_skip_taskbar', () => {
      throw 'no window'
    })
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await syncTaskbarIcon(true)
    expect(warn).toHaveBeenCalledWith('[taskbar] setSkipTaskbar failed', 'no window')
  })
})
