// A stand-in for the framework's side of the bridge, for module and page
// tests: several windows on one event bus, command handlers by name, a
// permission hook for plugin commands and a log of every call. Everything a
// page sends crosses as JSON and is answered asynchronously, as in the program.

import type { NoluIpc, NoluIpcEvent } from './bridge'

export type FakeCommandHandler = (args: Record<string, unknown>, label: string) => unknown

/** Whether the window `label` may use the plugin command (or event key) `command`. */
export type FakePermissionCheck = (label: string, command: string) => boolean

export interface FakeCall {
  label: string
  command: string
  args: Record<string, unknown>
  /** Sent by the injected emit, emitTo or listen instead of invoke. */
  direct: boolean
  outcome: 'pending' | 'resolved' | 'rejected'
  result?: unknown
  error?: string
}

/** What one window sends to the native side; `serve` answers it. */
export type FakeRequest =
  | { kind: 'invoke'; command: string; args?: unknown }
  | { kind: 'emit'; event: string; payload?: unknown }
  | { kind: 'emitTo'; target: string; event: string; payload?: unknown }
  | { kind: 'listen'; event: string }

export interface FakeBus {
  /** The injected API of the window `label`; created on first use, the same object afterwards. */
  window(label: string): NoluIpc
  /** Answers `command` from now on; returns a function that removes the handler. */
  handle(command: string, handler: FakeCommandHandler): () => void
  /** Refuses plugin commands (and `plugin:event|emit`, `|emit_to`, `|listen`) per window; null allows all. */
  setPermission(check: FakePermissionCheck | null): void
  /** An event from native code: to every listening window, or to `label` only. */
  emitFromNative(event: string, payload?: unknown, label?: string): void
  /** Sends a message on a window's progress channel; false when no such channel is open. */
  sendToChannel(label: string, id: number, message: unknown): boolean
  /** The page of `label` loads anew: its listeners and channels are gone, pending answers are lost. */
  reload(label: string): void
  /** The window goes away; its later calls reject. */
  close(label: string): void
  labels(): string[]
  /** How many listeners the window `label` holds for `event`. */
  listenerCount(label: string, event: string): number
  readonly calls: readonly FakeCall[]
  callsTo(command: string): FakeCall[]
  clearCalls(): void
  /** Resolves once queued deliveries and running handlers have settled and page code has caught up. */
  idle(): Promise<void>
  /** The native side of one request from window `label` (for windows that live elsewhere, such as browser pages). */
  serve(label: string, request: FakeRequest): Promise<unknown>
}

interface Listener {
  event: string
  handler: (e: NoluIpcEvent) => void
}

interface FakeWindow {
  label: string
  ipc: NoluIpc
  generation: number
  closed: boolean
  listeners: Map<number, Listener>
  nextListenerId: number
  channels: Map<number, (message: unknown) => void>
  nextChannelId: number
}

const EVENT_EMIT = 'plugin:event|emit'
const EVENT_EMIT_TO = 'plugin:event|emit_to'
const EVENT_LISTEN = 'plugin:event|listen'

function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason
  if (reason instanceof Error) return reason.message
  return String(reason)
}

/** What a value looks like after a trip through JSON text; undefined stands for null. */
export function jsonRoundTrip(value: unknown): unknown {
  const text = JSON.stringify(value)
  return text === undefined ? null : JSON.parse(text)
}

function isPlainArgs(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** The area of a well-formed `plugin:<area>|<command>` key, else null. */
function pluginArea(command: string): string | null {
  const match = /^plugin:([^|]+)\|[^|]+$/.exec(command)
  return match ? match[1]! : null
}

const EVENT_NAME = /^[A-Za-z0-9\-/:_]+$/

function jsonTypeName(value: unknown): string {
  if (Array.isArray(value)) return 'array'
  return value === null ? 'null' : typeof value
}

function rethrowLater(error: unknown): void {
  queueMicrotask(() => {
    throw error
  })
}

export function createFakeBus(): FakeBus {
  const windows = new Map<string, FakeWindow>()
  const handlers = new Map<string, FakeCommandHandler>()
  const calls: FakeCall[] = []
  let permission: FakePermissionCheck | null = null

  // One FIFO of native-side work, drained on a microtask: requests are handled
  // in the order windows sent them, and a listen registers before a later emit.
  const queue: Array<() => void> = []
  let draining = false
  const running = new Set<Promise<unknown>>()

  const schedule = (task: () => void) => {
    queue.push(task)
    if (draining) return
    draining = true
    queueMicrotask(() => {
      // A fault in a test's hook must not stall the bus for every later call.
      while (queue.length > 0) {
        try {
          queue.shift()!()
        } catch (error) {
          rethrowLater(error)
        }
      }
      draining = false
    })
  }

  const refusal = (label: string, command: string): string | null =>
    permission && !permission(label, command) ? `command ${command} not allowed on window "${label}"` : null

  // `source`: the sending window's label, as the program stamps it; "" for native code.
  const deliver = (event: string, payload: unknown, target: string | null, source = '') => {
    for (const win of windows.values()) {
      if (win.closed || (target !== null && win.label !== target)) continue
      const listeners = [...win.listeners].filter(([, l]) => l.event === event)
      if (listeners.length === 0) continue
      const copy = jsonRoundTrip(payload)
      for (const [id, listener] of listeners) {
        // A listener removed by an earlier one of the same event is not called.
        if (!win.listeners.has(id)) continue
        try {
          listener.handler({ event, payload: copy, id, source })
        } catch (error) {
          rethrowLater(error)
        }
      }
    }
  }

  const record = (label: string, command: string, args: Record<string, unknown>, direct: boolean): FakeCall => {
    const call: FakeCall = { label, command, args, direct, outcome: 'pending' }
    calls.push(call)
    return call
  }

  const settle = (call: FakeCall, ok: boolean, value: unknown) => {
    if (ok) {
      call.outcome = 'resolved'
      call.result = value
    } else {
      call.outcome = 'rejected'
      call.error = errorText(value)
    }
  }

  const eventArgsError = (command: string, args: Record<string, unknown>): string | null => {
    if (typeof args.event !== 'string') return 'missing string argument `event`'
    if (!EVENT_NAME.test(args.event)) return `invalid event name "${args.event}"`
    if (command === EVENT_EMIT_TO && typeof args.target !== 'string') return 'missing string argument `target`'
    return null
  }

  // Runs one call on the native side; the answer is the JSON result or the error text.
  const dispatch = (label: string, command: string, args: Record<string, unknown>): Promise<unknown> => {
    if (command === EVENT_EMIT || command === EVENT_EMIT_TO) {
      const denied = refusal(label, command) ?? eventArgsError(command, args)
      if (denied) return Promise.reject(denied)
      deliver(args.event as string, args.payload, command === EVENT_EMIT_TO ? (args.target as string) : null, label)
      return Promise.resolve(null)
    }
    if (command === EVENT_LISTEN) {
      const denied = refusal(label, command) ?? eventArgsError(command, args)
      return denied ? Promise.reject(denied) : Promise.resolve(null)
    }
    // The program's order: unknown key, then permission, then a plugin the program lacks.
    const handler = handlers.get(command)
    const area = pluginArea(command)
    if (command.startsWith('plugin:')) {
      if (area === null) return Promise.reject(`command ${command} not found`)
      const denied = refusal(label, command)
      if (denied) return Promise.reject(denied)
    }
    if (!handler) {
      if (area === null) return Promise.reject(`command ${command} not found`)
      const areaKnown = area === 'event' || [...handlers.keys()].some((name) => pluginArea(name) === area)
      return Promise.reject(areaKnown ? `command ${command} not found` : `plugin ${area} not available`)
    }
    let answer: Promise<unknown>
    try {
      answer = Promise.resolve(handler(args, label)).then(jsonRoundTrip)
    } catch (error) {
      answer = Promise.reject(error)
    }
    const tracked = answer.catch((error: unknown) => Promise.reject(errorText(error)))
    running.add(tracked)
    const forget = () => running.delete(tracked)
    tracked.then(forget, forget)
    return tracked
  }

  const requestToCall = (request: FakeRequest): { command: string; args: unknown; direct: boolean } => {
    switch (request.kind) {
      case 'invoke':
        // Like the injected script: no arguments and null both send an empty object.
        return { command: request.command, args: request.args ?? {}, direct: false }
      case 'emit':
        return { command: EVENT_EMIT, args: { event: request.event, payload: request.payload ?? null }, direct: true }
      case 'emitTo':
        return {
          command: EVENT_EMIT_TO,
          args: { target: request.target, event: request.event, payload: request.payload ?? null },
          direct: true,
        }
      case 'listen':
        return { command: EVENT_LISTEN, args: { event: request.event }, direct: true }
    }
  }

  // `accepted` runs inside the native-side task of an allowed listen, so the
  // listener is in place before any later request is handled.
  const submit = (label: string, request: FakeRequest, accepted?: () => void): Promise<unknown> =>
    new Promise((resolve, reject) => {
      const { command, args: rawArgs, direct } = requestToCall(request)
      let args: unknown
      try {
        args = jsonRoundTrip(rawArgs)
      } catch (error) {
        const call = record(label, command, {}, direct)
        settle(call, false, error)
        reject(errorText(error))
        return
      }
      if (!isPlainArgs(args)) {
        const call = record(label, command, {}, direct)
        const error = `the arguments of command ${command} must be a JSON object, not ${jsonTypeName(args)}`
        settle(call, false, error)
        reject(error)
        return
      }
      const call = record(label, command, args, direct)
      schedule(() => {
        const answer = dispatch(label, command, args as Record<string, unknown>)
        if (command === EVENT_LISTEN && !refusal(label, command) && !eventArgsError(command, args as Record<string, unknown>))
          accepted?.()
        answer.then(
          (value) => {
            settle(call, true, value)
            resolve(value)
          },
          (error: unknown) => {
            settle(call, false, error)
            reject(errorText(error))
          },
        )
      })
    })

  const openWindow = (label: string): FakeWindow => {
    const win: FakeWindow = {
      label,
      ipc: undefined as unknown as NoluIpc,
      generation: 0,
      closed: false,
      listeners: new Map(),
      nextListenerId: 1,
      channels: new Map(),
      nextChannelId: 1,
    }

    const closedError = () => `window "${label}" is closed`

    // Answers to a page that has since reloaded never arrive, as in the program.
    const answered = <T>(work: Promise<T>): Promise<T> => {
      const generation = win.generation
      return new Promise<T>((resolve, reject) => {
        work.then(
          (value) => {
            if (!win.closed && win.generation === generation) resolve(value)
          },
          (error: unknown) => {
            if (!win.closed && win.generation === generation) reject(error)
          },
        )
      })
    }

    // As in the program, the label reads "" until the channel is up.
    let up = false
    const ready = Promise.resolve().then(() => {
      up = true
    })

    win.ipc = {
      ready,
      get label() {
        return up ? label : ''
      },
      invoke(command, args) {
        if (win.closed) return Promise.reject(closedError())
        return answered(submit(label, { kind: 'invoke', command, args }))
      },
      emit(event, payload) {
        if (win.closed) return
        submit(label, { kind: 'emit', event, payload }).catch(() => {})
      },
      emitTo(target, event, payload) {
        if (win.closed) return
        submit(label, { kind: 'emitTo', target, event, payload }).catch(() => {})
      },
      listen(event, handler) {
        if (win.closed) return Promise.reject(closedError())
        const generation = win.generation
        let id = 0
        const registered = submit(label, { kind: 'listen', event }, () => {
          if (win.generation !== generation || win.closed) return
          id = win.nextListenerId++
          win.listeners.set(id, { event, handler })
        })
        return answered(
          registered.then(() => () => {
            if (win.generation === generation) win.listeners.delete(id)
          }),
        )
      },
      channel(handler) {
        const id = win.nextChannelId++
        win.channels.set(id, handler)
        return id
      },
    }
    windows.set(label, win)
    return win
  }

  const existing = (label: string): FakeWindow => {
    const win = windows.get(label)
    if (!win) throw new Error(`fake bus: no window "${label}"`)
    return win
  }

  return {
    window(label) {
      const win = windows.get(label)
      return (win && !win.closed ? win : openWindow(label)).ipc
    },
    handle(command, handler) {
      handlers.set(command, handler)
      return () => {
        if (handlers.get(command) === handler) handlers.delete(command)
      }
    },
    setPermission(check) {
      permission = check
    },
    emitFromNative(event, payload, label) {
      schedule(() => deliver(event, payload ?? null, label ?? null))
    },
    sendToChannel(label, id, message) {
      const win = windows.get(label)
      const handler = win && !win.closed ? win.channels.get(id) : undefined
      if (!win || !handler) return false
      const generation = win.generation
      const copy = jsonRoundTrip(message)
      schedule(() => {
        if (win.generation !== generation || win.closed) return
        try {
          handler(copy)
        } catch (error) {
          rethrowLater(error)
        }
      })
      return true
    },
    reload(label) {
      const win = existing(label)
      win.generation++
      win.listeners.clear()
      win.channels.clear()
    },
    close(label) {
      const win = existing(label)
      win.closed = true
      win.listeners.clear()
      win.channels.clear()
      windows.delete(label)
    },
    labels() {
      return [...windows.keys()]
    },
    listenerCount(label, event) {
      const win = windows.get(label)
      return win ? [...win.listeners.values()].filter((l) => l.event === event).length : 0
    },
    calls,
    callsTo(command) {
      return calls.filter((call) => call.command === command)
    },
    clearCalls() {
      calls.length = 0
    },
    async idle() {
      // Quiet means: nothing queued, no handler running, for a run of
      // microtask turns long enough for awaiting page code to continue.
      let quietTurns = 0
      while (quietTurns < 20) {
        if (queue.length > 0 || draining) {
          quietTurns = 0
          await new Promise<void>((resolve) => queueMicrotask(resolve))
        } else if (running.size > 0) {
          quietTurns = 0
          await Promise.allSettled([...running])
        } else {
          quietTurns++
          await new Promise<void>((resolve) => queueMicrotask(resolve))
        }
      }
    },
    serve: (label, request) => submit(label, request),
  }
}
