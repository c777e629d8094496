// One native command as a typed function: its name, what it takes and what it
// answers. Every call goes through the page's bridge unless the caller hands
// its own sender (a module's injected seam, a test's fake), so the calls a
// page makes stay the ones the bus sees.

import { getBridge } from '../bridge'

/** What sends a native call: the bridge, or any seam with the bridge's `invoke`. */
export interface Invoker {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>
}

const pageBridge: Invoker = { invoke: (command, args) => getBridge().invoke(command, args) }

/** A command with arguments; the answer is the native JSON as it arrives (not checked here). */
export interface NativeCommand<Args extends object, Answer> {
  (args: Args, via?: Invoker): Promise<Answer>
  /** The row name in the native command table. */
  readonly command: string
}

/** A command without arguments. */
export interface BareNativeCommand<Answer> {
  (via?: Invoker): Promise<Answer>
  readonly command: string
}

export function nativeCommand<Args extends object, Answer = void>(command: string): NativeCommand<Args, Answer> {
  const call = (args: Args, via: Invoker = pageBridge) => via.invoke(command, args as Record<string, unknown>) as Promise<Answer>
  return Object.assign(call, { command })
}

export function bareNativeCommand<Answer = void>(command: string): BareNativeCommand<Answer> {
  // No second argument at all: an injected seam sees the call exactly as written before.
  const call = (via: Invoker = pageBridge) => via.invoke(command) as Promise<Answer>
  return Object.assign(call, { command })
}
