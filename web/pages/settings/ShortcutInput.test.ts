import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createApp, defineComponent, h, nextTick, reactive } from 'vue'
import { createBridge, setBridge } from '../../shell/bridge'
import { createFakeBus, type FakeBus } from '../../shell/bus.fake'
import { i18n } from '../../shell/i18n'
import type { Shortcuts } from '../../shell/appShortcuts'
import ShortcutInput from './ShortcutInput.vue'

const toasts = vi.hoisted(() => [] as unknown[])
vi.mock('../../services/toast', () => ({ showToast: (message: unknown) => void toasts.push(message) }))

const F7 = { modifiers: 0, key: 118 }
const START: Shortcuts = { gameMode: F7, switchScreen: { modifiers: 0, key: 119 }, togglePet: { modifiers: 0, key: 120 } }

interface Harness {
  bus: FakeBus
  input: HTMLInputElement
  clear: HTMLButtonElement
  changes: Shortcuts[]
  stored: Shortcuts
  /** Resolves (or rejects) the pending capture-on request. */
  confirm(ok?: boolean): Promise<void>
  captures: boolean[]
  saves: Shortcuts[]
  refuse: string | null
  props: { binding: { modifiers: number; key: number }; disabled: boolean }
  unmount(): void
}

/** Lets queued bus answers and page reactions run (a held capture answer stays held). */
async function settle(_bus: FakeBus): Promise<void> {
  for (let i = 0; i < 6; i += 1) await new Promise((resolve) => setTimeout(resolve, 0))
  await nextTick()
}

function mount(action: keyof Shortcuts = 'gameMode'): Harness {
  const bus = createFakeBus()
  setBridge(createBridge(bus.window('panel')))
  const pending: Array<(ok: boolean) => void> = []
  const harness = {
    bus,
    changes: [] as Shortcuts[],
    stored: structuredClone(START),
    captures: [] as boolean[],
    saves: [] as Shortcuts[],
    refuse: null as string | null,
  } as Harness
  bus.handle('set_shortcut_capture', (args) => {
    harness.captures.push(args.active as boolean)
    if (args.active !== true) return null
    return new Promise((resolve, reject) => pending.push((ok) => (ok ? resolve(null) : reject('unavailable'))))
  })
  bus.handle('get_app_shortcuts', () => harness.stored)
  bus.handle('set_app_shortcuts', (args) => {
    if (harness.refuse) throw harness.refuse
    harness.stored = args.config as Shortcuts
    harness.saves.push(harness.stored)
    return null
  })
  harness.confirm = async (ok = true) => {
    await settle(bus)
    pending.shift()?.(ok)
    await settle(bus)
  }
  const props = reactive({ binding: START[action], disabled: false })
  harness.props = props
  const host = document.createElement('div')
  document.body.appendChild(host)
  const app = createApp(
    defineComponent({
      render: () => h(ShortcutInput, { action, label: action, ...props, onChange: (s: Shortcuts) => void harness.changes.push(s) }),
    }),
  )
  app.use(i18n)
  app.mount(host)
  harness.input = host.querySelector('input')!
  harness.clear = host.querySelector('button')!
  harness.unmount = () => app.unmount()
  return harness
}

const KEYS: Record<string, Partial<KeyboardEventInit>> = {
  Control: { key: 'Control', code: 'ControlLeft' },
  Shift: { key: 'Shift', code: 'ShiftLeft' },
  K: { key: 'k', code: 'KeyK' },
  Escape: { key: 'Escape', code: 'Escape' },
  Backspace: { key: 'Backspace', code: 'Backspace' },
  Delete: { key: 'Delete', code: 'Delete' },
  F3: { key: 'F3', code: 'F3' },
  F5: { key: 'F5', code: 'F5' },
}

function key(input: HTMLInputElement, type: 'keydown' | 'keyup', name: string, mods: { ctrl?: boolean; shift?: boolean } = {}): KeyboardEvent {
  const event = new KeyboardEvent(type, { ...KEYS[name], ctrlKey: mods.ctrl ?? false, shiftKey: mods.shift ?? false, bubbles: true, cancelable: true })
  input.dispatchEvent(event)
  return event
}

async function startRecording(harness: Harness): Promise<void> {
  harness.input.focus()
  await harness.confirm()
}

beforeEach(() => {
  toasts.length = 0
  i18n.global.locale.value = 'en'
})
afterEach(() => {
  setBridge(null)
  document.body.innerHTML = ''
})

describe('ShortcutInput', () => {
  it('holding Ctrl then pressing K shows Ctrl, then Ctrl+K, and saves {2, 75} on release', async () => {
    const t = mount('gameMode')
    await startRecording(t)
    expect(t.input.placeholder).toBe('Press a key combination')
    key(t.input, 'keydown', 'Control', { ctrl: true })
    await nextTick()
    expect(t.input.value).toBe('Ctrl')
    const press = key(t.input, 'keydown', 'K', { ctrl: true })
    await nextTick()
    expect(press.defaultPrevented).toBe(true)
    expect(t.input.value).toBe('Ctrl+K')
    key(t.input, 'keyup', 'K', { ctrl: true })
    await settle(t.bus)
    expect(t.saves).toEqual([{ ...START, gameMode: { modifiers: 2, key: 75 } }])
    expect(t.changes).toEqual(t.saves)
    expect(document.activeElement).not.toBe(t.input)
    // Capture on, the save, then capture off: in that order on the one chain.
    expect(t.bus.calls.map((c) => c.command)).toEqual(['set_shortcut_capture', 'get_app_shortcuts', 'set_app_shortcuts', 'set_shortcut_capture'])
    t.props.binding = { modifiers: 2, key: 75 }
    await nextTick()
    expect(t.input.value).toBe('Ctrl+K')
  })

  it.each([
    ['K alone', ['K'], 'K'],
    ['Ctrl alone', ['Control'], 'Ctrl'],
    ['Backspace', ['Backspace'], 'Backspace'],
    ['Delete', ['Delete'], 'Delete'],
  ])('%s ends the recording without a change', async (_name, keys, shown) => {
    const t = mount('togglePet')
    await startRecording(t)
    for (const name of keys) key(t.input, 'keydown', name, { ctrl: name === 'Control' })
    await nextTick()
    expect(t.input.value).toBe(shown)
    for (const name of keys) key(t.input, 'keyup', name)
    await settle(t.bus)
    expect(t.saves).toEqual([])
    expect(t.captures).toEqual([true, false])
    expect(t.input.value).toBe('F9')
  })

  it('Escape ends the recording unchanged, even before the capture is confirmed', async () => {
    const t = mount()
    t.input.focus()
    key(t.input, 'keydown', 'Escape')
    await t.confirm()
    expect(document.activeElement).not.toBe(t.input)
    expect(t.saves).toEqual([])
    expect(t.captures).toEqual([true, false])
  })

  it.each([
    ['F5', [['F5', {}]], { modifiers: 0, key: 116 }],
    ['Shift+F3', [['Shift', { shift: true }], ['F3', { shift: true }]], { modifiers: 4, key: 114 }],
  ] as const)('binds %s', async (_name, strokes, binding) => {
    const t = mount('switchScreen')
    await startRecording(t)
    for (const [name, mods] of strokes) key(t.input, 'keydown', name, mods)
    key(t.input, 'keyup', strokes[strokes.length - 1]![0], strokes[strokes.length - 1]![1])
    await settle(t.bus)
    expect(t.saves.map((s) => s.switchScreen)).toEqual([binding])
  })

  it('ignores keys pressed before the capture is confirmed and goes on recording', async () => {
    const t = mount()
    t.input.focus()
    await settle(t.bus)
    key(t.input, 'keydown', 'F5')
    key(t.input, 'keyup', 'F5')
    await nextTick()
    expect(document.activeElement).toBe(t.input)
    expect(t.input.value).toBe('')
    await t.confirm()
    key(t.input, 'keydown', 'F3')
    key(t.input, 'keyup', 'F3')
    await settle(t.bus)
    expect(t.saves.map((s) => s.gameMode)).toEqual([{ modifiers: 0, key: 114 }])
  })

  it('a confirmation that arrives after its recording ended does not activate a later one', async () => {
    const t = mount()
    t.input.focus()
    t.input.blur()
    t.input.focus()
    // The first recording's confirmation arrives only now.
    await t.confirm()
    key(t.input, 'keydown', 'F5')
    key(t.input, 'keyup', 'F5')
    await settle(t.bus)
    expect(t.saves).toEqual([])
    await t.confirm()
    key(t.input, 'keydown', 'F5')
    key(t.input, 'keyup', 'F5')
    await settle(t.bus)
    expect(t.saves.map((s) => s.gameMode)).toEqual([{ modifiers: 0, key: 116 }])
  })

  it.each([
    ['duplicate', 'This hotkey is already assigned to another function.'],
    ['occupied', 'This hotkey is occupied by the operating system or another application.'],
    ['invalid', 'The hotkey is currently unavailable. Please try again later.'],
    ['save_failed', 'The hotkey is currently unavailable. Please try again later.'],
  ])('a save refused with "%s" shows its toast and keeps the old binding', async (refusal, toast) => {
    const t = mount()
    t.refuse = refusal
    await startRecording(t)
    key(t.input, 'keydown', 'F5')
    key(t.input, 'keyup', 'F5')
    await settle(t.bus)
    expect(toasts).toEqual([toast])
    expect(t.changes).toEqual([])
    expect(t.input.value).toBe('F7')
  })

  it('a capture that cannot start shows the unavailable toast and ends the recording', async () => {
    const t = mount()
    t.input.focus()
    await t.confirm(false)
    expect(toasts).toEqual(['The hotkey is currently unavailable. Please try again later.'])
    expect(document.activeElement).not.toBe(t.input)
    expect(t.captures).toEqual([true, false])
  })

  it('the clear button saves the unbound binding, and is disabled for an unbound action', async () => {
    const t = mount()
    t.clear.click()
    await settle(t.bus)
    expect(t.saves.map((s) => s.gameMode)).toEqual([{ modifiers: 0, key: 0 }])
    t.props.binding = { modifiers: 0, key: 0 }
    await nextTick()
    expect(t.clear.disabled).toBe(true)
    expect(t.input.value).toBe('')
    expect(t.input.placeholder).toBe('Not set')
  })

  it('the window losing the focus ends a recording and resumes the hotkeys', async () => {
    const t = mount()
    await startRecording(t)
    window.dispatchEvent(new Event('blur'))
    await settle(t.bus)
    expect(t.captures).toEqual([true, false])
    expect(document.activeElement).not.toBe(t.input)
  })

  it('two fields saved one after the other keep both new bindings', async () => {
    const game = mount('gameMode')
    const bus = game.bus
    const host = document.createElement('div')
    document.body.appendChild(host)
    const other = createApp(defineComponent({ render: () => h(ShortcutInput, { action: 'togglePet', label: 'togglePet', binding: START.togglePet }) }))
    other.use(i18n)
    other.mount(host)
    const toggle = host.querySelector('input')!
    await startRecording(game)
    key(game.input, 'keydown', 'F5')
    key(game.input, 'keyup', 'F5')
    toggle.focus()
    await game.confirm()
    key(toggle, 'keydown', 'F3')
    key(toggle, 'keyup', 'F3')
    await settle(bus)
    expect(game.stored.gameMode).toEqual({ modifiers: 0, key: 116 })
    expect(game.stored.togglePet).toEqual({ modifiers: 0, key: 114 })
    other.unmount()
  })
})
