import {
  positionArg,
  readMonitor,
  readPhysicalPosition,
  readPhysicalSize,
  sizeArg,
  type Monitor,
  type PhysicalPosition,
  type PhysicalSize,
  type Position,
  type ResizeDirection,
  type Size,
} from './bridgeGeometry'

export type InvokeFn = <T = unknown>(command: string, args?: Record<string, unknown>) => Promise<T>

/** The text a call rejects with when native code answers in an unexpected shape. */
export function unexpectedAnswer(command: string): string {
  return `unexpected answer from ${command}`
}

export async function readAnswer<T>(
  answer: Promise<unknown>,
  command: string,
  read: (value: unknown) => T | null,
): Promise<T> {
  const parsed = read(await answer)
  if (parsed === null) throw unexpectedAnswer(command)
  return parsed
}

export async function readOptionalMonitor(answer: Promise<unknown>, command: string): Promise<Monitor | null> {
  const value = await answer
  if (value === null || value === undefined) return null
  const monitor = readMonitor(value)
  if (monitor === null) throw unexpectedAnswer(command)
  return monitor
}

function readBoolean(value: unknown): boolean | null {
  return typeof value === 'boolean' ? value : null
}

function readNumber(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null
}

function readString(value: unknown): string | null {
  return typeof value === 'string' ? value : null
}

/**
 * A native window seen from a page. The current window sends no label, so
 * native code applies the call to the window the page runs in; a window got
 * by label names it in every call.
 */
export class BridgeWindow {
  readonly #invoke: InvokeFn
  readonly #target: string | null
  readonly #currentLabel: () => string

  constructor(invoke: InvokeFn, target: string | null, currentLabel: () => string) {
    this.#invoke = invoke
    this.#target = target
    this.#currentLabel = currentLabel
  }

  /** The window's label; for the current window "" until the bridge is ready. */
  get label(): string {
    return this.#target ?? this.#currentLabel()
  }

  #args(extra?: Record<string, unknown>): Record<string, unknown> {
    const base: Record<string, unknown> = this.#target === null ? {} : { label: this.#target }
    return extra ? { ...base, ...extra } : base
  }

  #window(command: string, extra?: Record<string, unknown>): Promise<unknown> {
    return this.#invoke(`plugin:window|${command}`, this.#args(extra))
  }

  async #nothing(command: string, extra?: Record<string, unknown>): Promise<void> {
    await this.#window(command, extra)
  }

  #read<T>(command: string, read: (value: unknown) => T | null): Promise<T> {
    return readAnswer(this.#window(command), `plugin:window|${command}`, read)
  }

  scaleFactor(): Promise<number> {
    return this.#read('scale_factor', (v) => {
      const n = readNumber(v)
      return n !== null && n > 0 ? n : null
    })
  }

  innerPosition(): Promise<PhysicalPosition> {
    return this.#read('inner_position', readPhysicalPosition)
  }

  outerPosition(): Promise<PhysicalPosition> {
    return this.#read('outer_position', readPhysicalPosition)
  }

  innerSize(): Promise<PhysicalSize> {
    return this.#read('inner_size', readPhysicalSize)
  }

  outerSize(): Promise<PhysicalSize> {
    return this.#read('outer_size', readPhysicalSize)
  }

  isVisible(): Promise<boolean> {
    return this.#read('is_visible', readBoolean)
  }

  isFocused(): Promise<boolean> {
    return this.#read('is_focused', readBoolean)
  }

  isMinimized(): Promise<boolean> {
    return this.#read('is_minimized', readBoolean)
  }

  isMaximized(): Promise<boolean> {
    return this.#read('is_maximized', readBoolean)
  }

  isAlwaysOnTop(): Promise<boolean> {
    return this.#read('is_always_on_top', readBoolean)
  }

  isDecorated(): Promise<boolean> {
    return this.#read('is_decorated', readBoolean)
  }

  isResizable(): Promise<boolean> {
    return this.#read('is_resizable', readBoolean)
  }

  title(): Promise<string> {
    return this.#read('title', readString)
  }

  currentMonitor(): Promise<Monitor | null> {
    return readOptionalMonitor(this.#window('current_monitor'), 'plugin:window|current_monitor')
  }

  show(): Promise<void> {
    return this.#nothing('show')
  }

  hide(): Promise<void> {
    return this.#nothing('hide')
  }

  close(): Promise<void> {
    return this.#nothing('close')
  }

  minimize(): Promise<void> {
    return this.#nothing('minimize')
  }

  maximize(): Promise<void> {
    return this.#nothing('maximize')
  }

  toggleMaximize(): Promise<void> {
    return this.#nothing('internal_toggle_maximize')
  }

  setFocus(): Promise<void> {
    return this.#nothing('set_focus')
  }

  startDragging(): Promise<void> {
    return this.#nothing('start_dragging')
  }

  startResizeDragging(direction: ResizeDirection): Promise<void> {
    return this.#nothing('start_resize_dragging', { value: direction })
  }

  setPosition(position: Position): Promise<void> {
    return this.#nothing('set_position', { value: positionArg(position) })
  }

  setSize(size: Size): Promise<void> {
    return this.#nothing('set_size', { value: sizeArg(size) })
  }

  setTitle(title: string): Promise<void> {
    return this.#nothing('set_title', { value: title })
  }

  setAlwaysOnTop(value: boolean): Promise<void> {
    return this.#nothing('set_always_on_top', { value })
  }

  setDecorations(value: boolean): Promise<void> {
    return this.#nothing('set_decorations', { value })
  }

  setFocusable(value: boolean): Promise<void> {
    return this.#nothing('set_focusable', { value })
  }

  setSkipTaskbar(value: boolean): Promise<void> {
    return this.#nothing('set_skip_taskbar', { value })
  }

  setIgnoreCursorEvents(value: boolean): Promise<void> {
    return this.#nothing('set_ignore_cursor_events', { value })
  }
}
