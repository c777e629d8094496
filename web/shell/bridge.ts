// The one module that talks to native code. The framework injects
// `window.__NOLU_IPC__` into every page it serves; everything else in web/
// reaches native commands, the event bus, windows and monitors through here.
// Tests and multi-window code inject their own bridge (`createBridge`,
// `setBridge`), never a global.

import { readMonitor, readPhysicalPosition, type Monitor, type PhysicalPosition } from './bridgeGeometry'
import { BridgeWindow, readAnswer, readOptionalMonitor, unexpectedAnswer } from './bridgeWindow'

export * from './bridgeGeometry'
export { BridgeWindow } from './bridgeWindow'

/**
 * One event as the injected script delivers it; `id` names the listener registration, `source` the
 * window whose page sent it as the program knows it ("" when the program itself sent it).
 */
export interface NoluIpcEvent {
  event: string
  payload: unknown
  id: number
  source: string
}

/** What the framework injects into every page as `window.__NOLU_IPC__`. */
export interface NoluIpc {
  ready: Promise<void>
  label: string
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>
  emit(event: string, payload?: unknown): void
  emitTo(label: string, event: string, payload?: unknown): void
  listen(event: string, handler: (e: NoluIpcEvent) => void): Promise<() => void>
  channel(handler: (message: unknown) => void): number
}

declare global {
  interface Window {
    __NOLU_IPC__?: NoluIpc
  }
}

/** The rejection of every call made where no native bridge exists (a plain browser). */
export const BRIDGE_UNAVAILABLE = 'native bridge unavailable'

export interface BridgeEvent<T> {
  event: string
  payload: T
  id: number
  /** The window whose page sent it; "" when the program did. */
  source: string
}

export type EventCallback<T> = (event: BridgeEvent<T>) => void
export type UnlistenFn = () => void

/** A progress channel: pass it as a command argument; it serialises as its id. */
export interface Channel {
  readonly id: number
  toJSON(): number
}

export interface Bridge {
  /** Whether a native bridge exists in this page. */
  readonly available: boolean
  /** Resolves when the channel to native code is up (calls made earlier are queued). */
  ready(): Promise<void>
  /** Resolves with the command's JSON result; rejects with the native error text. */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>
  listen<T = unknown>(event: string, handler: EventCallback<T>): Promise<UnlistenFn>
  /** Like `listen`, for the first matching event only; unlisten cancels it before then. */
  once<T = unknown>(event: string, handler: EventCallback<T>): Promise<UnlistenFn>
  /** Emits to every window, this one included; resolves once the bus took it. */
  emit(event: string, payload?: unknown): Promise<void>
  /** Emits to the windows labelled `label` only. */
  emitTo(label: string, event: string, payload?: unknown): Promise<void>
  /** This window's label; "" until the bridge is ready and in a plain browser. */
  currentWindowLabel(): string
  /** This window's label once the bridge is ready; "" in a plain browser. */
  windowLabel(): Promise<string>
  getCurrentWindow(): BridgeWindow
  windowByLabel(label: string): BridgeWindow
  /** Every window of the program. */
  getAllWindows(): Promise<BridgeWindow[]>
  availableMonitors(): Promise<Monitor[]>
  primaryMonitor(): Promise<Monitor | null>
  /** The monitor of the current window. */
  currentMonitor(): Promise<Monitor | null>
  /** The monitor holding a physical point, or null. */
  monitorFromPoint(x: number, y: number): Promise<Monitor | null>
  /** The pointer's position in physical pixels. */
  cursorPosition(): Promise<PhysicalPosition>
  getName(): Promise<string>
  getVersion(): Promise<string>
  getIdentifier(): Promise<string>
  createChannel<T = unknown>(onMessage: (message: T) => void): Channel
}

/** For composables that take the bridge as an option, VueUse-style. */
export interface ConfigurableBridge {
  bridge?: Bridge
}

function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason
  if (reason instanceof Error) return reason.message
  return String(reason)
}

function jsonNull(payload: unknown): unknown {
  return payload === undefined ? null : payload
}

function readString(value: unknown): string | null {
  return typeof value === 'string' ? value : null
}

export function createBridge(ipc: NoluIpc | null | undefined): Bridge {
  let warned = false
  const unavailable = <T>(): Promise<T> => {
    if (!warned) {
      warned = true
      console.warn(
        `[bridge] ${BRIDGE_UNAVAILABLE}: window.__NOLU_IPC__ is missing (page not running in the program); native calls are refused`,
      )
    }
    return Promise.reject(BRIDGE_UNAVAILABLE)
  }

  // Every rejection reaching page code is a string, whatever the injected script threw.
  const guarded = <T>(call: () => Promise<T>): Promise<T> => {
    if (!ipc) return unavailable<T>()
    try {
      return call().catch((reason: unknown) => Promise.reject(errorText(reason)))
    } catch (reason) {
      return Promise.reject(errorText(reason))
    }
  }

  const invoke = <T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> =>
    guarded(() => ipc!.invoke(command, args) as Promise<T>)

  const listen = <T = unknown>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> =>
    guarded(async () => {
      const stop = await ipc!.listen(event, (e) => handler(e as BridgeEvent<T>))
      let stopped = false
      return () => {
        if (stopped) return
        stopped = true
        stop()
      }
    })

  const once = async <T = unknown>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> => {
    let fired = false
    let unlisten: UnlistenFn | null = null
    unlisten = await listen<T>(event, (e) => {
      if (fired) return
      fired = true
      unlisten?.()
      handler(e)
    })
    // The event may have arrived before the registration answered.
    if (fired) unlisten()
    return () => {
      fired = true
      unlisten?.()
    }
  }

  const currentWindowLabel = (): string => ipc?.label ?? ''

  const windowByLabel = (label: string) => new BridgeWindow(invoke, label, currentWindowLabel)

  const bridge: Bridge = {
    available: Boolean(ipc),
    ready: () => guarded(() => ipc!.ready),
    invoke,
    listen,
    once,
    emit: (event, payload) =>
      guarded(async () => {
        await ipc!.invoke('plugin:event|emit', { event, payload: jsonNull(payload) })
      }),
    emitTo: (label, event, payload) =>
      guarded(async () => {
        await ipc!.invoke('plugin:event|emit_to', { target: label, event, payload: jsonNull(payload) })
      }),
    currentWindowLabel,
    windowLabel: async () => {
      if (!ipc) return ''
      await ipc.ready
      return ipc.label
    },
    getCurrentWindow: () => new BridgeWindow(invoke, null, currentWindowLabel),
    windowByLabel,
    getAllWindows: async () => {
      const command = 'plugin:window|get_all_windows'
      const labels = await invoke(command)
      if (!Array.isArray(labels) || !labels.every((l) => typeof l === 'string')) throw unexpectedAnswer(command)
      return labels.map(windowByLabel)
    },
    availableMonitors: async () => {
      const command = 'plugin:window|available_monitors'
      const list = await invoke(command)
      if (!Array.isArray(list)) throw unexpectedAnswer(command)
      return list.map((entry) => {
        const monitor = readMonitor(entry)
        if (monitor === null) throw unexpectedAnswer(command)
        return monitor
      })
    },
    primaryMonitor: () => readOptionalMonitor(invoke('plugin:window|primary_monitor'), 'plugin:window|primary_monitor'),
    currentMonitor: () => readOptionalMonitor(invoke('plugin:window|current_monitor'), 'plugin:window|current_monitor'),
    monitorFromPoint: (x, y) =>
      readOptionalMonitor(invoke('plugin:window|monitor_from_point', { x, y }), 'plugin:window|monitor_from_point'),
    cursorPosition: () =>
      readAnswer(invoke('plugin:window|cursor_position'), 'plugin:window|cursor_position', readPhysicalPosition),
    getName: () => readAnswer(invoke('plugin:app|name'), 'plugin:app|name', readString),
    getVersion: () => readAnswer(invoke('plugin:app|version'), 'plugin:app|version', readString),
    getIdentifier: () =>
      readAnswer(invoke('plugin:app|identifier'), 'plugin:app|identifier', readString),
    createChannel: <T>(onMessage: (message: T) => void): Channel => {
      // Without native code no message can ever arrive; the id is never valid there.
      const id = ipc ? ipc.channel((message) => onMessage(message as T)) : -1
      return { id, toJSON: () => id }
    },
  }
  return bridge
}

/** The bridge of a window object (the page's own by default). */
export function bridgeFromWindow(win: Window | undefined = typeof window === 'undefined' ? undefined : window): Bridge {
  return createBridge(win?.__NOLU_IPC__)
}

let activeBridge: Bridge | null = null

/** The page's bridge, made from `window.__NOLU_IPC__` on first use. */
export function getBridge(): Bridge {
  activeBridge ??= bridgeFromWindow()
  return activeBridge
}

/** Replaces the page's bridge (tests, fakes); null goes back to the page's own. */
export function setBridge(bridge: Bridge | null): void {
  activeBridge = bridge
}

/** Whether the page runs inside the program (the framework's bridge object is present). */
export function isNativeRuntime(): boolean {
  return getBridge().available
}

export function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  return getBridge().invoke<T>(command, args)
}

export function listen<T = unknown>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  return getBridge().listen<T>(event, handler)
}

export function once<T = unknown>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  return getBridge().once<T>(event, handler)
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return getBridge().emit(event, payload)
}

export function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  return getBridge().emitTo(label, event, payload)
}

export function currentWindowLabel(): string {
  return getBridge().currentWindowLabel()
}

export function windowLabel(): Promise<string> {
  return getBridge().windowLabel()
}

export function getCurrentWindow(): BridgeWindow {
  return getBridge().getCurrentWindow()
}

export function windowByLabel(label: string): BridgeWindow {
  return getBridge().windowByLabel(label)
}

export function getAllWindows(): Promise<BridgeWindow[]> {
  return getBridge().getAllWindows()
}

export function availableMonitors(): Promise<Monitor[]> {
  return getBridge().availableMonitors()
}

export function primaryMonitor(): Promise<Monitor | null> {
  return getBridge().primaryMonitor()
}

export function currentMonitor(): Promise<Monitor | null> {
  return getBridge().currentMonitor()
}

export function monitorFromPoint(x: number, y: number): Promise<Monitor | null> {
  return getBridge().monitorFromPoint(x, y)
}

export function cursorPosition(): Promise<PhysicalPosition> {
  return getBridge().cursorPosition()
}

export function getName(): Promise<string> {
  return getBridge().getName()
}

export function getVersion(): Promise<string> {
  return getBridge().getVersion()
}

export function getIdentifier(): Promise<string> {
  return getBridge().getIdentifier()
}

export function createChannel<T = unknown>(onMessage: (message: T) => void): Channel {
  return getBridge().createChannel<T>(onMessage)
}
