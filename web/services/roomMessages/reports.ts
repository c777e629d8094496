// The reports of pushes that did not decode or had to be cut: a warning each
// time, the diagnostic line at most once a minute per message type.

import type { DecodedType } from './types'

export const DECODE_DIAGNOSTIC_INTERVAL_MS = 60_000

export interface DecodeFailureSinks {
  now(): number
  warn(message: string, payload: unknown): void
  diagnostic(messageType: DecodedType): void
  alert(): void
}

/** True for the first call of each type, then again once a minute has passed since the last true. */
function oncePerMinutePerType<T>(now: () => number): (type: T) => boolean {
  const last = new Map<T, number>()
  return (type) => {
    const at = now()
    const before = last.get(type)
    if (before !== undefined && at - before < DECODE_DIAGNOSTIC_INTERVAL_MS) return false
    last.set(type, at)
    return true
  }
}

/** Reports a push that did not decode: warning and alert every time, the diagnostic line once a minute per type. */
export function createDecodeFailureReporter(sinks: DecodeFailureSinks): (type: DecodedType, payload: unknown) => void {
  const due = oncePerMinutePerType<DecodedType>(sinks.now)
  return (type, payload) => {
    sinks.warn(`[ROOM-SIO] ${type} 无法解析`, payload)
    if (due(type)) sinks.diagnostic(type)
    sinks.alert()
  }
}

/** The messages whose contents are cut at what a room holds: the snapshot (rm), desktop data and the pushes. */
export type CappedType = 'rm' | 'rd' | 'rj' | 'rc'

export interface CapSinks {
  now(): number
  warn(message: string): void
  diagnostic(messageType: CappedType): void
}

/** Reports a message that had to be cut: a warning every time, the diagnostic line once a minute per type. */
export function createCapReporter(sinks: CapSinks): (type: CappedType) => void {
  const due = oncePerMinutePerType<CappedType>(sinks.now)
  return (type) => {
    sinks.warn(`[ROOM-SIO] ${type} cut at the room capacity`)
    if (due(type)) sinks.diagnostic(type)
  }
}
