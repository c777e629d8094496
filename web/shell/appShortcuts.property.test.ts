import fc from 'fast-check'
import { afterEach, describe, expect, it } from 'vitest'
import { outsideJson } from '../tests/support/outsideJson'
import {
  MOD_ALT,
  MOD_CONTROL,
  MOD_SHIFT,
  MOD_WIN,
  formatPressedShortcut,
  formatShortcut,
  getAppShortcuts,
  keyFromEvent,
  namedKeys,
  shortcutFromEvent,
  type Shortcuts,
  type ShortcutKeyEvent,
} from './appShortcuts'
import { createBridge, setBridge } from './bridge'
import { createFakeBus } from './bus.fake'

afterEach(() => setBridge(null))

const RUNS = { numRuns: 500 }

/** Every key a hotkey field can capture, as the browser reports it and as its virtual-key code. */
const capturableKeys: Array<{ code: string; key: string; vk: number }> = [
  ...Array.from({ length: 24 }, (_, i) => ({ code: `F${i + 1}`, key: `F${i + 1}`, vk: 112 + i })),
  ...Object.entries(namedKeys).map(([code, vk]) => ({ code, key: code, vk })),
  ...Array.from({ length: 26 }, (_, i) => ({ code: `Key${String.fromCharCode(65 + i)}`, key: String.fromCharCode(97 + i), vk: 65 + i })),
  ...Array.from({ length: 10 }, (_, i) => ({ code: `Digit${i}`, key: String(i), vk: 48 + i })),
]

const modifierBits = fc.integer({ min: 0, max: 15 })
const eventOf = (bits: number, code: string, key: string): ShortcutKeyEvent => ({
  altKey: (bits & MOD_ALT) !== 0,
  ctrlKey: (bits & MOD_CONTROL) !== 0,
  shiftKey: (bits & MOD_SHIFT) !== 0,
  metaKey: (bits & MOD_WIN) !== 0,
  code,
  key,
})

describe('capturing a hotkey from key events', () => {
  it('reads every capturable key back as its binding, shown as the field showed it while pressed', () => {
    fc.assert(
      fc.property(modifierBits, fc.constantFrom(...capturableKeys), (bits, { code, key, vk }) => {
        const event = eventOf(bits, code, key)
        expect(keyFromEvent(event)).toBe(vk)
        const binding = shortcutFromEvent(event)
        const needsModifier = vk < 112 && (bits & (MOD_ALT | MOD_CONTROL | MOD_WIN)) === 0
        expect(binding).toEqual(needsModifier ? null : { modifiers: bits, key: vk })
        expect(formatPressedShortcut(event)).toBe(formatShortcut({ modifiers: bits, key: vk }))
        if (binding) expect(formatShortcut(binding).split('+').at(-1)).not.toBe('')
      }),
      RUNS,
    )
  })

  it('takes any other key event without throwing, and captures nothing it cannot name', () => {
    const text = fc.oneof(fc.string({ maxLength: 10 }), fc.constantFrom('__proto__', 'constructor', 'toString', 'F0', 'F25', 'Key', 'Digit', 'Unidentified'))
    fc.assert(
      fc.property(modifierBits, text, text, (bits, code, key) => {
        const event = eventOf(bits, code, key)
        const vk = keyFromEvent(event)
        const binding = shortcutFromEvent(event)
        expect(typeof formatPressedShortcut(event)).toBe('string')
        if (vk === null) expect(binding).toBeNull()
        else expect(capturableKeys.map((k) => k.vk)).toContain(vk)
      }),
      RUNS,
    )
  })
})

describe('reading the bindings the native side answers', () => {
  const binding = fc.record({ modifiers: fc.integer({ min: 0, max: 2 ** 32 - 1 }), key: fc.integer({ min: 0, max: 2 ** 32 - 1 }) })
  const answering = (answer: unknown) => {
    const bus = createFakeBus()
    bus.handle('get_app_shortcuts', () => answer)
    setBridge(createBridge(bus.window('panel')))
  }

  it('reads back every set of bindings as the native side writes them', async () => {
    await fc.assert(
      fc.asyncProperty(fc.record({ gameMode: binding, switchScreen: binding, togglePet: binding }), async (shortcuts: Shortcuts) => {
        answering(JSON.parse(JSON.stringify(shortcuts)))
        expect(await getAppShortcuts()).toEqual(shortcuts)
      }),
      { numRuns: 100 },
    )
  })

  it('refuses any other answer as unexpected, with no other error', async () => {
    await fc.assert(
      fc.asyncProperty(outsideJson(['gameMode', 'switchScreen', 'togglePet', 'modifiers', 'key']), async (answer) => {
        answering(answer)
        const read = await getAppShortcuts().catch((error: Error) => error)
        if (read instanceof Error) expect(read.message).toBe('get_app_shortcuts: unexpected answer')
        else for (const one of Object.values(read)) expect([typeof one.modifiers, typeof one.key]).toEqual(['number', 'number'])
      }),
      { numRuns: 200 },
    )
  })
})
