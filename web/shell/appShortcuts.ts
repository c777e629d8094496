// The page side of the three global hotkeys: their default bindings, the text
// shown for a binding, and turning a key event into a binding while the user
// captures one. Bindings keep the Windows form (modifier bits, virtual-key
// codes) everywhere; native code maps them to the desktop's own keys.

import { menuCommands } from './commands/app'

export const MOD_ALT = 1
export const MOD_CONTROL = 2
export const MOD_SHIFT = 4
export const MOD_WIN = 8

export interface Binding {
  modifiers: number
  key: number
}

export interface Shortcuts {
  gameMode: Binding
  switchScreen: Binding
  togglePet: Binding
}

export type ShortcutAction = keyof Shortcuts

export const DEFAULT_APP_SHORTCUTS: Readonly<Shortcuts> = Object.freeze({
  gameMode: Object.freeze({ modifiers: 0, key: 118 }),
  switchScreen: Object.freeze({ modifiers: 0, key: 119 }),
  togglePet: Object.freeze({ modifiers: 0, key: 120 }),
})

/** Browser key code → virtual-key code, for the keys that are neither letters, digits nor function keys. */
export const namedKeys: Readonly<Record<string, number>> = Object.freeze({
  Space: 32,
  PageUp: 33,
  PageDown: 34,
  End: 35,
  Home: 36,
  ArrowLeft: 37,
  ArrowUp: 38,
  ArrowRight: 39,
  ArrowDown: 40,
  Insert: 45,
  Delete: 46,
  Semicolon: 186,
  Equal: 187,
  Comma: 188,
  Minus: 189,
  Period: 190,
  Slash: 191,
  Backquote: 192,
  BracketLeft: 219,
  Backslash: 220,
  BracketRight: 221,
  Quote: 222,
})

/** Virtual-key code → the text shown for it. */
export const keyLabels: Readonly<Record<number, string>> = Object.freeze({
  32: 'Space',
  33: 'PageUp',
  34: 'PageDown',
  35: 'End',
  36: 'Home',
  37: '←',
  38: '↑',
  39: '→',
  40: '↓',
  45: 'Insert',
  46: 'Delete',
  186: ';',
  187: '=',
  188: ',',
  189: '-',
  190: '.',
  191: '/',
  192: '`',
  219: '[',
  220: '\\',
  221: ']',
  222: "'",
})

const MODIFIER_NAMES: ReadonlyArray<[number, string]> = [
  [MOD_CONTROL, 'Ctrl'],
  [MOD_ALT, 'Alt'],
  [MOD_SHIFT, 'Shift'],
  [MOD_WIN, 'Win'],
]

const F1 = 112
const F24 = 135
/** Without one of these a key below F1 is refused, as native validation does (Shift alone is not enough). */
const REQUIRED_MODIFIERS = MOD_ALT | MOD_CONTROL | MOD_WIN

export function formatModifiers(bits: number): string[] {
  return MODIFIER_NAMES.filter(([bit]) => (bits & bit) !== 0).map(([, name]) => name)
}

function keyText(key: number): string {
  if (key >= F1 && key <= F24) return `F${key - 111}`
  return keyLabels[key] ?? String.fromCharCode(key)
}

/** "Ctrl+Shift+P"; "" for an unbound key. */
export function formatShortcut(binding: Binding | null | undefined): string {
  if (!binding || !binding.key) return ''
  return [...formatModifiers(binding.modifiers), keyText(binding.key)].join('+')
}

export type ShortcutKeyEvent = Pick<KeyboardEvent, 'altKey' | 'ctrlKey' | 'shiftKey' | 'metaKey' | 'code' | 'key'>

export function eventModifiers(event: ShortcutKeyEvent): number {
  return (event.altKey ? MOD_ALT : 0) | (event.ctrlKey ? MOD_CONTROL : 0) | (event.shiftKey ? MOD_SHIFT : 0) | (event.metaKey ? MOD_WIN : 0)
}

/** The virtual-key code of a key event, or null. */
export function keyFromEvent(event: ShortcutKeyEvent): number | null {
  const functionKey = /^F([1-9]|1\d|2[0-4])$/.exec(event.key ?? '')
  if (functionKey) return 111 + Number(functionKey[1])
  const code = event.code ?? ''
  const named = Object.prototype.hasOwnProperty.call(namedKeys, code) ? namedKeys[code] : undefined
  if (named !== undefined) return named
  const letter = /^Key([A-Z])$/.exec(code)
  if (letter) return letter[1]!.charCodeAt(0)
  const digit = /^Digit([0-9])$/.exec(code)
  if (digit) return 48 + Number(digit[1])
  return null
}

/** What the hotkey field shows while capturing. */
export function formatPressedShortcut(event: ShortcutKeyEvent): string {
  const modifiers = eventModifiers(event)
  const key = keyFromEvent(event)
  if (key !== null) return formatShortcut({ modifiers, key })
  return [...formatModifiers(modifiers), event.key === ' ' ? 'Space' : event.key].join('+')
}

/** The binding a key event captures, or null when the key is unknown or needs a modifier. */
export function shortcutFromEvent(event: ShortcutKeyEvent): Binding | null {
  const key = keyFromEvent(event)
  if (key === null) return null
  const modifiers = eventModifiers(event)
  if (key < F1 && (modifiers & REQUIRED_MODIFIERS) === 0) return null
  return { modifiers, key }
}

let chain: Promise<unknown> = Promise.resolve()

/** Runs hotkey operations of this window one after another; a failure reaches only its own caller. */
export function shortcutOperation<T>(operation: () => Promise<T> | T): Promise<T> {
  const run = chain.then(() => operation())
  chain = run.catch(() => undefined)
  return run
}

function readBinding(value: unknown): Binding | null {
  if (typeof value !== 'object' || value === null) return null
  const { modifiers, key } = value as Record<string, unknown>
  if (typeof modifiers !== 'number' || typeof key !== 'number') return null
  return { modifiers, key }
}

/** The current bindings from the native side. */
export async function getAppShortcuts(): Promise<Shortcuts> {
  const answer: unknown = await menuCommands.getAppShortcuts()
  const record = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {}
  const gameMode = readBinding(record.gameMode)
  const switchScreen = readBinding(record.switchScreen)
  const togglePet = readBinding(record.togglePet)
  if (!gameMode || !switchScreen || !togglePet) throw new Error('get_app_shortcuts: unexpected answer')
  return { gameMode, switchScreen, togglePet }
}

/** Suspends (true) or resumes (false) the registered hotkeys while a hotkey field captures. */
export function setShortcutCapture(active: boolean): Promise<void> {
  return shortcutOperation(async () => {
    await menuCommands.setShortcutCapture({ active })
  })
}
