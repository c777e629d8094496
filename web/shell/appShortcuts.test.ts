import { afterEach, describe, expect, it } from 'vitest'
import {
  formatModifiers,
  formatPressedShortcut,
  formatShortcut,
  getAppShortcuts,
  keyFromEvent,
  setShortcutCapture,
  shortcutFromEvent,
  shortcutOperation,
  type ShortcutKeyEvent,
} from './appShortcuts'
import { createBridge, setBridge } from './bridge'
import { createFakeBus } from './bus.fake'

afterEach(() => setBridge(null))

function keyEvent(code: string, key: string, mods: Partial<ShortcutKeyEvent> = {}): ShortcutKeyEvent {
  return { code, key, altKey: false, ctrlKey: false, shiftKey: false, metaKey: false, ...mods }
}

describe('formatting', () => {
  it.each([
    [{ modifiers: 6, key: 80 }, 'Ctrl+Shift+P'],
    [{ modifiers: 0, key: 0 }, ''],
    [{ modifiers: 9, key: 37 }, 'Alt+Win+←'],
    [{ modifiers: 0, key: 135 }, 'F24'],
    [{ modifiers: 2, key: 220 }, 'Ctrl+\\'],
    [{ modifiers: 1, key: 48 }, 'Alt+0'],
  ])('%j → %j', (binding, text) => {
    expect(formatShortcut(binding)).toBe(text)
  })

  it('names modifiers in the fixed order', () => {
    expect(formatModifiers(15)).toEqual(['Ctrl', 'Alt', 'Shift', 'Win'])
  })
})

describe('capturing', () => {
  it.each<[string, ShortcutKeyEvent, ReturnType<typeof shortcutFromEvent>]>([
    ['Shift+A', keyEvent('KeyA', 'A', { shiftKey: true }), null],
    ['Ctrl+A', keyEvent('KeyA', 'a', { ctrlKey: true }), { modifiers: 2, key: 65 }],
    ['F5 alone', keyEvent('F5', 'F5'), { modifiers: 0, key: 116 }],
    ['a media key', keyEvent('MediaPlayPause', 'MediaPlayPause', { ctrlKey: true }), null],
    ['Win+Space', keyEvent('Space', ' ', { metaKey: true }), { modifiers: 8, key: 32 }],
    ['Alt+Digit7', keyEvent('Digit7', '7', { altKey: true }), { modifiers: 1, key: 55 }],
  ])('%s', (_case, event, binding) => {
    expect(shortcutFromEvent(event)).toEqual(binding)
  })

  it('lets a function-key value win over the physical key', () => {
    expect(keyFromEvent(keyEvent('KeyQ', 'F3'))).toBe(114)
  })

  it('shows unknown keys by their value while capturing', () => {
    expect(formatPressedShortcut(keyEvent('ShiftLeft', 'Shift', { shiftKey: true }))).toBe('Shift+Shift')
    expect(formatPressedShortcut(keyEvent('KeyP', 'P', { ctrlKey: true, shiftKey: true }))).toBe('Ctrl+Shift+P')
    expect(formatPressedShortcut(keyEvent('Unknown', ' '))).toBe('Space')
  })
})

describe('hotkey operations', () => {
  it('run one after another; a failure reaches only its caller', async () => {
    const order: string[] = []
    let release!: () => void
    const first = shortcutOperation(
      () =>
        new Promise<void>((resolve) => {
          order.push('first:start')
          release = () => {
            order.push('first:end')
            resolve()
          }
        }),
    )
    const second = shortcutOperation(async () => {
      order.push('second')
      throw new Error('occupied')
    })
    const third = shortcutOperation(() => order.push('third'))
    await Promise.resolve()
    release()
    await first
    await expect(second).rejects.toThrow('occupied')
    await third
    expect(order).toEqual(['first:start', 'first:end', 'second', 'third'])
  })

  it('read the bindings and switch the capture through the bridge', async () => {
    const bus = createFakeBus()
    bus.handle('get_app_shortcuts', () => ({ gameMode: { modifiers: 0, key: 118 }, switchScreen: { modifiers: 2, key: 119 }, togglePet: { modifiers: 0, key: 0 } }))
    bus.handle('set_shortcut_capture', () => null)
    setBridge(createBridge(bus.window('panel')))
    expect((await getAppShortcuts()).switchScreen).toEqual({ modifiers: 2, key: 119 })
    await setShortcutCapture(true)
    expect(bus.callsTo('set_shortcut_capture').map((c) => c.args)).toEqual([{ active: true }])
    bus.handle('get_app_shortcuts', () => ({ gameMode: null }))
    await expect(getAppShortcuts()).rejects.toThrow('unexpected answer')
  })
})
